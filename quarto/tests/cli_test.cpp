/*
 * Runs the quarto command as a child process against a throwaway ODBC configuration and checks
 * what it prints, the exit code and the ini files it leaves. The child inherits ODBCSYSINI and
 * ODBCINI from the sandbox, so the sandbox must be built before the command starts. In these cases
 * exit code 2 marks arguments or input refused up front, and 1 a well-formed request that failed
 * when carried out. Commands run in one sandbox share its files, so later steps rest on earlier
 * ones: create-dsn works only once register-driver has added a Setup entry.
 */
#include "odbc_sandbox.h"
#include "suite_version.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace quarto {
namespace {

using testing::OdbcSandbox;

// One finished run, with standard output and standard error kept apart so that a test can require
// either to be empty.
struct Outcome {
    std::string out;
    std::string err;
    int exitCode;
};

// Single quotes keep the shell from expanding anything. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. Empty text gives '', which still
// counts as an argument.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Runs `quarto ARGS` (each argument quoted for the shell) in the sandbox's
// ODBC configuration, feeding `input` on standard input.
Outcome runQuarto(const OdbcSandbox& sandbox, const std::vector<std::string>& args,
                  const std::string& input = "") {
    // popen gives a pipe in one direction only, so the input goes through a file. It is rewritten
    // for each run: without input the command meets end of file at once instead of reading an
    // earlier run's text.
    sandbox.write("stdin", input);
    std::string command = QUARTO_COMMAND;
    for (const std::string& arg : args)
        command += " " + quoted(arg);
    // Standard error goes to a file because the pipe carries standard output alone.
    command += " <" + quoted((sandbox.folder / "stdin").string()) + " 2>" +
               quoted((sandbox.folder / "stderr").string());
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    // The output is read to its end before pclose, or a command with much to print would block on
    // a full pipe. Appending by count keeps NUL bytes.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        outcome.out.append(buffer.data(), got);
    // pclose waits for the command to end, so the file with its standard error is complete when it
    // is read next.
    outcome.exitCode = WEXITSTATUS(pclose(pipe));
    outcome.err = sandbox.read(sandbox.folder / "stderr");
    return outcome;
}

// The driver has no Setup entry here, which is what register-driver has to add. Tests also compare
// against this text to show that odbcinst.ini was left alone.
std::string sqliteOnly() {
    return std::string("[SQLite3]\nDriver=") + QUARTO_SQLITE_DRIVER + "\n";
}

TEST(QuartoCommand, HelpAndBadArguments) {
    OdbcSandbox sandbox(sqliteOnly());
    const Outcome help = runQuarto(sandbox, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match only at the start, so this tests a prefix without searching
    // the whole text.
    EXPECT_EQ(help.out.rfind("usage: quarto COMMAND", 0), 0u);
    EXPECT_NE(help.out.find("\n  --version\n"), std::string::npos);
    const Outcome version = runQuarto(sandbox, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "quarto " + std::string(suite::kVersion) + "\n");
    EXPECT_EQ(version.err, "");

    // The cases include no command at all, an unknown one, missing operands, an option without its
    // value and numbers that are not accepted. The line break in the last one would open a second
    // section in the ini file.
    const std::vector<std::string> bad[] = {
        {},
        {"frobnicate"},
        {"exec", "Books"},
        {"exec", "--user"},
        {"query", "--bogus", "Books", "SELECT 1"},
        {"create-dsn", "Books", "zero", "b.db", "/tmp/"},
        {"create-dsn", "Books", "32768", "b.db", "/tmp/"},
        {"create-dsn", "Books", "0", "b.db", "/tmp/", "--password", "secret"},
        {"register-driver", "SQLite3", "--as", "17"},
        {"register-driver", "SQLite3\n[Other]"},
    };
    for (const auto& args : bad) {
        const Outcome outcome = runQuarto(sandbox, args);
        EXPECT_EQ(outcome.exitCode, 2) << (args.empty() ? "" : args[0]) << ": " << outcome.err;
        EXPECT_NE(outcome.err.find("usage: quarto"), std::string::npos);
        // Two line breaks in all: the one inside the last case's driver name must not be echoed as
        // it stands, or the count would be higher.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

// One sandbox serves the whole test, and each step needs the state left by those before it.
TEST(QuartoCommand, RegisterCreateExecuteAndQuery) {
    OdbcSandbox sandbox(sqliteOnly());
    // Debian's driver has no setup library: no data source can be created yet.
    Outcome outcome =
        runQuarto(sandbox, {"create-dsn", "Books", "0", "books.db", sandbox.prefix()});
    EXPECT_EQ(outcome.exitCode, 1);
    // Only the text up to the bracket is compared, so the detail inside it may vary.
    EXPECT_EQ(outcome.err.rfind("Quarto: the installer did not create the data source Books (", 0),
              0u)
        << outcome.err;

    // This writes a section under driver 0's name. Everything below needs it, hence ASSERT.
    outcome = runQuarto(sandbox, {"register-driver", "SQLite3", "--as", "0"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::string odbcinst = sandbox.read(sandbox.folder / "odbcinst.ini");
    EXPECT_NE(odbcinst.find(std::string("[Microsoft Access Driver (*.Mdb)]\nDriver=") +
                            QUARTO_SQLITE_DRIVER + "\nSetup=" + QUARTO_SETUP_LIBRARY + "\n"),
              std::string::npos)
        << odbcinst;
    outcome = runQuarto(sandbox, {"drivers"});
    EXPECT_NE(outcome.out.find(" 0  Microsoft Access Driver (*.Mdb)  (installed)\n"),
              std::string::npos)
        << outcome.out;

    // The same arguments as at the start now succeed, since the installer finds a setup library
    // for the driver.
    outcome = runQuarto(sandbox, {"create-dsn", "Books", "0", "books.db", sandbox.prefix()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(
        runQuarto(sandbox, {"exec", "Books", "CREATE TABLE t (a INTEGER UNIQUE, b TEXT)"}).exitCode,
        0);
    // The four rows cover text that needs quoting, NULL, an empty string and a letter outside
    // ASCII.
    outcome =
        runQuarto(sandbox, {"exec", "--transaction", "Books",
                            "INSERT INTO t VALUES (1, 'x,\"y\"'), (2, NULL), (3, ''), (4, 'ü')"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;

    outcome = runQuarto(sandbox, {"query", "Books", "SELECT a, b AS \"the b\" FROM t ORDER BY a"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // NULL and the empty string stay distinct: row 2 ends after the comma, row 3 has "". The value
    // x,"y" is enclosed in quotes because of its comma, and its own quotes are doubled.
    EXPECT_EQ(outcome.out, "a,the b\n1,\"x,\"\"y\"\"\"\n2,\n3,\"\"\n4,ü\n");

    // SQLite's OR FAIL keeps rows inserted before the failing one. Here 7 goes in and 1 then
    // collides, so only the rollback of the transaction brings the count back to 4.
    outcome =
        runQuarto(sandbox, {"exec", "--transaction", "Books",
                            "INSERT OR FAIL INTO t (a) SELECT column1 FROM (VALUES (7), (1))"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "Quarto: 19: [SQLite]UNIQUE constraint failed: t.a (19)\n");
    outcome = runQuarto(sandbox, {"query", "Books", "SELECT COUNT(*) AS n FROM t"});
    EXPECT_EQ(outcome.out, "n\n4\n");

    // A connection string works as well as a name; options may follow it.
    outcome =
        runQuarto(sandbox, {"query", "Driver=SQLite3;Database=" + sandbox.prefix() + "books.db",
                            "--", "SELECT MAX(a) AS m FROM t"});
    EXPECT_EQ(outcome.out, "m\n4\n") << outcome.err;

    // These arguments are well formed, so the exit code is 1 and no usage text follows. NOTHING is
    // an SQLite keyword, which is why the third case is a syntax error and not an unknown column.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } failures[] = {
        {{"query", "NoSuch", "SELECT 1"},
         "Quarto: [unixODBC][Driver Manager]Data source name not found and no default driver "
         "specified\n"},
        {{"query", "Books", "CREATE TABLE u (a)"}, "Quarto: the statement gave no rows to read\n"},
        {{"query", "Books", "SELECT nothing FROM t"},
         "Quarto: 1: [SQLite]near \"nothing\": syntax error (1)\n"},
        {{"register-driver", "NoSuchDriver"},
         "Quarto: the driver NoSuchDriver is not installed (no Driver entry in odbcinst.ini)\n"},
    };
    for (const auto& failure : failures) {
        outcome = runQuarto(sandbox, failure.args);
        EXPECT_EQ(outcome.exitCode, 1) << failure.args[1];
        EXPECT_EQ(outcome.err, failure.err);
        EXPECT_EQ(outcome.out, "");
    }
}

// What register-driver prints, writes and exits with, case by case.
TEST(QuartoCommand, RegisterDriverTellsWhatItWrote) {
    const std::string sqlite = QUARTO_SQLITE_DRIVER;
    const std::string setup = QUARTO_SETUP_LIBRARY;
    const std::string access = "Microsoft Access Driver (*.Mdb)";
    // Each row gives the arguments and the exact exit code, output and error text expected.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
        // A section odbcinst.ini then holds whole; "" when it is left as it was.
        std::string section;
    } rows[] = {
        {{"register-driver", "SQLite3", "--as", "0"},
         0,
         access + ": Driver=" + sqlite + " Setup=" + setup + "\n",
         "",
         "[" + access + "]\nDriver=" + sqlite + "\nSetup=" + setup + "\n"},
        {{"register-driver", "SQLite3", "--setup", setup},
         0,
         "SQLite3: Driver=" + sqlite + " Setup=" + setup + "\n",
         "",
         "[SQLite3]\nDriver=" + sqlite + "\nSetup=" + setup + "\n"},
        {{"register-driver", "NoSuchDriver", "--as", "0"},
         1,
         "",
         "Quarto: the driver NoSuchDriver is not installed (no Driver entry in odbcinst.ini)\n",
         ""},
        {{"register-driver", "SQLite3", "--setup", "/no/such/setup.so"},
         1,
         "",
         "Quarto: cannot read the setup library /no/such/setup.so\n",
         ""},
    };
    // Each row needs odbcinst.ini in its first state, so it gets its own sandbox. That works
    // because every command is a new process, which reads the folder from its environment afresh.
    for (const auto& row : rows) {
        OdbcSandbox sandbox(sqliteOnly());
        const Outcome outcome = runQuarto(sandbox, row.args);
        const std::string ini = sandbox.read(sandbox.folder / "odbcinst.ini");
        EXPECT_EQ(outcome.exitCode, row.exitCode) << row.args[1] << ": " << outcome.err;
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, row.err);
        if (row.section.empty())
            EXPECT_EQ(ini, sqliteOnly());
        else
            EXPECT_NE(ini.find(row.section), std::string::npos) << ini;
    }
}

TEST(QuartoCommand, APasswordComesFromStandardInputAndIsNeverShown) {
    OdbcSandbox sandbox(sqliteOnly());
    ASSERT_EQ(runQuarto(sandbox, {"register-driver", "SQLite3", "--as", "0"}).exitCode, 0);
    // The space and the semicolon, which separates keywords in a connection string, must both
    // survive the way into the ini file.
    const std::string password = "pa ss;w0rd";
    // The input ends in a carriage return and a line feed. Neither may become part of the
    // password: the check on PWD= below wants the line to end right after it.
    const Outcome created = runQuarto(sandbox,
                                      {"create-dsn", "Secure", "0", "s.db", sandbox.prefix(),
                                       "--user", "ann", "--password-stdin"},
                                      password + "\r\n");
    EXPECT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out + created.err, "");
    struct stat info {};
    ASSERT_EQ(stat(sandbox.userIni().c_str(), &info), 0);
    // The mask drops the file type bits. The file holds a password, so only its owner may read or
    // write it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(sandbox.read(sandbox.userIni()).find("UID=ann\nPWD=" + password + "\n"),
              std::string::npos);

    const Outcome connected = runQuarto(
        sandbox, {"query", "--user", "ann", "--password-stdin", "Secure", "SELECT 1 AS one"},
        password + "\n");
    EXPECT_EQ(connected.out, "one\n1\n");
    EXPECT_EQ(connected.err, "");

    // A refusal names the data source, never the password.
    const Outcome refused = runQuarto(
        sandbox, {"create-dsn", "Other", "5", "o.db", sandbox.prefix(), "--password-stdin"},
        password + "\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.find(password), std::string::npos);
}

// unixODBC holds a "KEY=VALUE" line of 999 bytes whole; a longer value came out
// cut, with stray bytes after it, while the command reported success.
TEST(QuartoCommand, CreateDsnRefusesAValueTheIniFileCannotHoldWholeWithoutShowingIt) {
    // The limits follow from a line of 999 bytes, less the key and the equals sign: 999 - 8 - 1 =
    // 990 for Database, 995 for PWD and UID, 987 for DESCRIPTION.
    OdbcSandbox sandbox(sqliteOnly());
    ASSERT_EQ(runQuarto(sandbox, {"register-driver", "SQLite3", "--as", "0"}).exitCode, 0);
    const std::string file = "x.db";
    // The shortest database path a row can ask for. A smaller databaseFileLength would wrap round
    // in the unsigned subtraction below.
    const std::size_t prefixLength = sandbox.prefix().size() + file.size();
    const struct {
        const char* what;
        // Counts the whole name, including the five characters of "Long" and a one-digit row
        // number. It must be at least 5, and a tenth row would come out one byte too long.
        std::size_t nameLength;
        // Length of FOLDER and FILE together, as they are joined in the written value.
        std::size_t databaseFileLength;
        std::size_t userLength;
        std::size_t passwordLength;
        // How the error goes on after "quarto: ", or empty when the data source must be created.
        std::string refusal;
    } rows[] = {
        {"database file at the limit of Database=", 5, 990, 3, 4, ""},
        {"database file one past it", 5, 991, 3, 4,
         "FOLDER followed by FILE is longer than the 990 bytes"},
        {"database file with a folder of 1100", 5, prefixLength + 1100, 3, 4,
         "FOLDER followed by FILE is longer than the 990 bytes"},
        {"password at the limit of PWD=", 5, prefixLength, 3, 995, ""},
        {"password one past it", 5, prefixLength, 3, 996,
         "the password is longer than the 995 bytes"},
        // Past what standard input may hold for a password at all.
        {"password of 10 MB", 5, prefixLength, 3, 10'000'000,
         "the password on standard input is longer than 4096 bytes"},
        {"user at the limit of UID=", 5, prefixLength, 995, 4, ""},
        {"user one past it", 5, prefixLength, 996, 4,
         "the --user value is longer than the 995 bytes"},
        {"name past the limit of DESCRIPTION=", 988, prefixLength, 3, 4,
         "NAME is longer than the 987 bytes"},
    };
    int number = 0;
    for (const auto& row : rows) {
        const std::string name =
            "Long" + std::to_string(++number) + std::string(row.nameLength - 5, 'n');
        // FOLDER and FILE are joined with no separator added, so the padding becomes the start of
        // the file name. With a prefix of 24 bytes, a length of 990 takes 962 letters.
        const std::string folder =
            sandbox.prefix() + std::string(row.databaseFileLength - prefixLength, 'f');
        const std::string user(row.userLength, 'u');
        const std::string password(row.passwordLength, 'p');
        // A refused row must leave the file exactly as the rows before it did.
        const std::string before = sandbox.read(sandbox.userIni());
        const Outcome outcome = runQuarto(
            sandbox, {"create-dsn", name, "0", file, folder, "--user", user, "--password-stdin"},
            password + "\n");
        if (row.refusal.empty()) {
            EXPECT_EQ(outcome.exitCode, 0) << row.what << ": " << outcome.err;
            EXPECT_EQ(outcome.err, "") << row.what;
            const std::string ini = sandbox.read(sandbox.userIni());
            // The line breaks on both sides show that the value is whole, with nothing cut off and
            // nothing added.
            for (const std::string& line : {"DBQ=" + folder + file, "Database=" + folder + file,
                                            "UID=" + user, "PWD=" + password})
                EXPECT_NE(ini.find("\n" + line + "\n"), std::string::npos)
                    << row.what << ": " << line.substr(0, 8);
            continue;
        }
        EXPECT_EQ(outcome.exitCode, 2) << row.what;
        EXPECT_EQ(outcome.err.rfind("quarto: " + row.refusal, 0), 0u)
            << row.what << ": " << outcome.err.substr(0, 200);
        // Looks for a short run of the letter, so that even a piece of the password in the message
        // is caught.
        EXPECT_EQ(outcome.err.find("ppp"), std::string::npos) << row.what;
        EXPECT_EQ(sandbox.read(sandbox.userIni()), before) << row.what;
    }
}

// The password is one line of at most 4 KiB: a longer one, or an endless
// input, ends with an error naming the bound, the password never shown.
TEST(QuartoCommand, APasswordPastItsBoundEndsWithAnError) {
    OdbcSandbox sandbox(sqliteOnly());
    // One byte past the bound of 4096.
    const std::string password(4097, 'p');
    const Outcome tooLong = runQuarto(
        sandbox, {"query", "--password-stdin", "Driver=SQLite3", "SELECT 1"}, password + "\n");
    EXPECT_EQ(tooLong.exitCode, 2);
    EXPECT_NE(tooLong.err.find("longer than 4096 bytes"), std::string::npos) << tooLong.err;
    EXPECT_EQ(tooLong.err.find("pppp"), std::string::npos);

    // /dev/zero gives neither a line break nor an end, so the command must stop reading by itself
    // at the bound. If it hangs, timeout ends it with status 124, which fails the last check.
    // Standard error joins the pipe because the message is what is read here.
    const std::string command = "timeout 20 " + std::string(QUARTO_COMMAND) +
                                " query --password-stdin Driver=SQLite3 'SELECT 1' </dev/zero 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 256> error{};
    ASSERT_NE(std::fgets(error.data(), error.size(), pipe), nullptr);
    EXPECT_STREQ(error.data(), "quarto: the password on standard input is longer than 4096 bytes "
                               "(one line of at most 4 KiB)\n");
    // Reads the rest so that the command can finish writing; closing the pipe early could kill it
    // with SIGPIPE and lose its exit code.
    while (std::fgets(error.data(), error.size(), pipe) != nullptr) {
    }
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 2);
}

} // namespace
} // namespace quarto
