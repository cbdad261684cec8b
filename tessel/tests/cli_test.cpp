/*
 * Tests the command-line program from the outside, by starting the binary named by TESSEL_COMMAND
 * and checking its output, error text, exit code, run time and memory. Most cases go through
 * runTessel, which runs one shell command to its end and returns an Outcome; tables of CliRow
 * drive the plain cases. Cases with endless input or a memory limit build their own pipelines,
 * since runTessel holds the whole input and output in memory. The exit codes tested are 0 for
 * success, 1 for a component error and 2 for bad arguments or input lines.
 */
#include "suite_version.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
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
    // mkstemp overwrites the six X's in place, so both paths must be writable arrays rather than
    // pointers to literals.
    char inputPath[] = "/tmp/tessel-in-XXXXXX";
    char errorPath[] = "/tmp/tessel-err-XXXXXX";
    close(mkstemp(inputPath));
    close(mkstemp(errorPath));
    // The temporary stream closes at the end of this statement, so the input is fully on disk
    // before the command opens it.
    std::ofstream(inputPath, std::ios::binary) << input;
    const std::string command =
        std::string(TESSEL_COMMAND) + " " + args + " <" + inputPath + " 2>" + errorPath;
    Outcome outcome;
    // The pipe carries standard output only. Standard error goes to a file, so one reader is
    // enough and neither stream can block the other.
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        outcome.out.append(buffer.data(), got);
    // pclose waits for the shell and returns a wait status, from which WEXITSTATUS takes the exit
    // code. The error file is complete only after this.
    outcome.exitCode = WEXITSTATUS(pclose(pipe));
    std::stringstream err;
    // Inserting an empty file sets the stream's fail bit, but str() still gives the empty text.
    err << std::ifstream(errorPath).rdbuf();
    outcome.err = err.str();
    std::remove(inputPath);
    std::remove(errorPath);
    return outcome;
}

// `args` is pasted into a shell command, so a text with blanks, or an empty one, needs its own
// quotes.
struct CliRow {
    std::string args;
    std::string input;
    std::string out;
    int exitCode;
};

TEST(TesselCommand, ResultsGoToStandardOutputExactly) {
    // The column rows can be worked by hand for ten characters on an 80-column line: centred 80/2
    // - (10/2 + 1) = 34, right-aligned 80 - (10 + 1) = 69.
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
    // An empty text still takes a width of 1, so the column is -32768 - 1 = -32769, one below the
    // 16-bit range.
    const Outcome widthOverflow = runTessel("right-pos '' -32768");
    EXPECT_EQ(widthOverflow.exitCode, 1);
    EXPECT_EQ(widthOverflow.err, "error 6: Overflow\n");
    const Outcome argumentOverflow = runTessel("allow-numeric 40000");
    EXPECT_EQ(argumentOverflow.exitCode, 1);
    EXPECT_EQ(argumentOverflow.err, "error 6: Overflow\n");
    // 32,768 characters is one more than a 16-bit length can hold.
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
        // The problem and one line of usage: the problem does not scroll away.
        EXPECT_NE(outcome.err.find("usage: tessel"), std::string::npos) << row.args;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
    }
    EXPECT_NE(runTessel("number-to-text", "1\nten\n").err.find("line 2"), std::string::npos);
}

// Runs `tessel COMMAND` on what the shell command `producer` writes, with its
// output dropped; gives tessel's own peak memory in KiB.
long peakMemoryKiB(const std::string& producer, const char* command) {
    // The child turns into the command through execl and keeps its process id, so wait4 reports
    // the usage of that one process.
    const pid_t child = fork();
    if (child == 0) {
        FILE* input = popen(producer.c_str(), "r");
        dup2(fileno(input), STDIN_FILENO);
        dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
        execl(TESSEL_COMMAND, TESSEL_COMMAND, command, nullptr);
        // Reached only when execl fails; the 127 then fails the exit code check in the parent.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    EXPECT_EQ(WEXITSTATUS(status), 0) << producer;
    return usage.ru_maxrss;
}

TEST(TesselCommand, NumberToTextStreamsAnEndlessInput) {
    const auto start = std::chrono::steady_clock::now();
    // `yes` never ends, so a first line can appear only if results are written before the end of
    // input. `timeout` keeps a hang from blocking the suite.
    const std::string command = "timeout 20 sh -c 'yes 12345 | " + std::string(TESSEL_COMMAND) +
                                " number-to-text | head -1'";
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 256> line{};
    ASSERT_NE(std::fgets(line.data(), line.size(), pipe), nullptr);
    EXPECT_STREQ(line.data(), "Twelve Thousand Three Hundred Fourty Five \n");
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// 100 MB of input, in lines padded with blanks, through no more than a
// fraction of it in memory.
TEST(TesselCommand, NumberToTextHoldsOneLineAtATime) {
    // Each line is 4,000 characters and a line feed, which stays under the 4096-byte line bound;
    // 25,000 of them make about 100 MB.
    const long peak =
        peakMemoryKiB("yes \"$(printf '%4000s' 7)\" | head -n 25000", "number-to-text");
    EXPECT_LT(peak, 64 * 1024);
}

TEST(TesselCommand, InputPastTheBoundEndsWithAnError) {
    const std::string longLine = std::string(10'000'000, '1') + "\n";
    const Outcome tooLong = runTessel("number-to-text", "7\n" + longLine);
    EXPECT_EQ(tooLong.exitCode, 2);
    EXPECT_EQ(tooLong.out, "Seven \n");
    EXPECT_NE(tooLong.err.find("line 2: longer than 4096 bytes: '" + std::string(80, '1') + "'..."),
              std::string::npos)
        << tooLong.err.substr(0, 200);
    EXPECT_LT(tooLong.err.size(), 2000u);

    // A bad line within the bound is quoted as far as the first 80 bytes too.
    const Outcome bad = runTessel("number-to-text", std::string(1000, '9') + "x\n");
    // At 1,001 bytes the line passes the length bound, so the number check is what rejects it.
    EXPECT_NE(bad.err.find("line 1: not a 32-bit whole number: '" + std::string(80, '9') + "'..."),
              std::string::npos)
        << bad.err.substr(0, 200);
    EXPECT_LT(bad.err.size(), 2000u);

    // remove-enters stops reading where its text can only overflow.
    const std::string command =
        "timeout 20 " + std::string(TESSEL_COMMAND) + " remove-enters < /dev/zero 2>&1 >/dev/null";
    // The order of redirections matters: standard error takes over the pipe first, then standard
    // output is dropped, so fgets sees only the error.
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 256> error{};
    ASSERT_NE(std::fgets(error.data(), error.size(), pipe), nullptr);
    EXPECT_STREQ(error.data(), "error 6: Overflow\n");
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 1);
}

TEST(TesselCommand, HelpGoesToStandardOutput) {
    const Outcome help = runTessel("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("number-to-text"), std::string::npos);
    EXPECT_NE(help.out.find("\n  --version "), std::string::npos);
}

TEST(TesselCommand, VersionIsOneLineOnStandardOutput) {
    const Outcome version = runTessel("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tessel " + std::string(suite::kVersion) + "\n");
    EXPECT_EQ(version.err, "");
}

} // namespace
