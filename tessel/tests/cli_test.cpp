#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int exitCode;
};

// Runs `tessel ARGS` through the shell, optionally fed `input` on standard input.
Outcome runTessel(const std::string& args, const std::string& input = "") {
    char inputPath[] = "/tmp/tessel-in-XXXXXX";
    char errorPath[] = "/tmp/tessel-err-XXXXXX";
    close(mkstemp(inputPath));
    close(mkstemp(errorPath));
    std::ofstream(inputPath, std::ios::binary) << input;
    const std::string command =
        std::string(TESSEL_COMMAND) + " " + args + " <" + inputPath + " 2>" + errorPath;
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        outcome.out.append(buffer.data(), got);
    outcome.exitCode = WEXITSTATUS(pclose(pipe));
    std::stringstream err;
    err << std::ifstream(errorPath).rdbuf();
    outcome.err = err.str();
    std::remove(inputPath);
    std::remove(errorPath);
    return outcome;
}

struct CliRow {
    std::string args;
    std::string input;
    std::string out;
    int exitCode;
};

TEST(TesselCommand, ResultsGoToStandardOutputExactly) {
    const CliRow rows[] = {
        {"number-to-text 21 0 -5", "", "Twenty One \n\nMinus Five \n", 0},
        {"number-to-text", "7\n  1000 \r\n2147483647\n",
         "Seven \nOne Thousand \nTwo Hundred Fourteen Crore Seventy Four Lakh Eighty Three "
         "Thousand Six Hundred Fourty Seven \n",
         0},
        {"number-to-text", "", "", 0},
        {"capital 'abc Def'", "", "ABC DEF\n", 0},
        {"proper 'hELLO wORLD'", "", "Hello World\n", 0},
        {"remove-enters", "A\r\nB\r\nC", "A  B  C", 0},
        {"bold Total", "",
         "\x1B"
         "ETotal\x1B"
         "F\n",
         0},
        {"large ''", "", "\x0E\n", 0},
        {"center-pos 0123456789 80", "", "34\n", 0},
        {"right-pos 0123456789 80", "", "69\n", 0},
        {"allow-numeric 55", "", "55\n", 0},
        {"allow-numeric 45", "", "0\n", 0},
        {"allow-phone 45", "", "45\n", 0},
    };
    for (const auto& row : rows) {
        const Outcome outcome = runTessel(row.args, row.input);
        EXPECT_EQ(outcome.out, row.out) << row.args;
        EXPECT_EQ(outcome.exitCode, row.exitCode) << row.args << ": " << outcome.err;
    }
}

TEST(TesselCommand, ComponentErrorsExitOne) {
    const Outcome widthOverflow = runTessel("right-pos '' -32768");
    EXPECT_EQ(widthOverflow.exitCode, 1);
    EXPECT_EQ(widthOverflow.err, "error 6: Overflow\n");
    const Outcome argumentOverflow = runTessel("allow-numeric 40000");
    EXPECT_EQ(argumentOverflow.exitCode, 1);
    EXPECT_EQ(argumentOverflow.err, "error 6: Overflow\n");
    const Outcome longText = runTessel("remove-enters", std::string(32768, 'x'));
    EXPECT_EQ(longText.exitCode, 1);
    EXPECT_EQ(longText.out, "");
}

TEST(TesselCommand, BadArgumentsPrintUsageAndExitTwo) {
    const CliRow rows[] = {
        {"", "", "", 2},
        {"frobnicate", "", "", 2},
        {"number-to-text 12x", "", "", 2},
        {"number-to-text 2147483648", "", "", 2},
        {"number-to-text -2147483649", "", "", 2},
        {"center-pos abc", "", "", 2},
        {"center-pos abc wide", "", "", 2},
        {"capital", "", "", 2},
        {"number-to-text", "1\nten\n", "One \n", 2},
    };
    for (const auto& row : rows) {
        const Outcome outcome = runTessel(row.args, row.input);
        EXPECT_EQ(outcome.exitCode, row.exitCode) << row.args;
        EXPECT_EQ(outcome.out, row.out) << row.args;
        EXPECT_NE(outcome.err.find("usage: tessel"), std::string::npos) << row.args;
    }
    EXPECT_NE(runTessel("number-to-text", "1\nten\n").err.find("line 2"), std::string::npos);
}

TEST(TesselCommand, HelpGoesToStandardOutput) {
    const Outcome help = runTessel("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("number-to-text"), std::string::npos);
}

} // namespace
