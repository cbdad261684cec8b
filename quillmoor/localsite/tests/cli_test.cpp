/*
 * Runs the real command as a child process and checks what its user sees: exit codes, both output
 * streams, HTTP answers, the journal and the state file. Command starts the child with its output
 * on pipes. Tests that need a server ask for the first line, which names the port, talk HTTP to
 * it, then send a signal and collect the exit code. Tests of a refused start collect the exit code
 * first and read the output afterwards, when the pipes have an end. Time limits in Command keep a
 * hanging child from hanging the suite.
 */
#include "journal.h"
#include "raw_client.h"
#include "site_server.h"
#include "suite_version.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The command run with its output on pipes; killed if a test leaves it running.
class Command {
public:
    explicit Command(std::vector<std::string> args) {
        args.insert(args.begin(), LOCALSITE_COMMAND);
        int out[2];
        int err[2];
        // Close-on-exec keeps the pipe ends out of this child and of others started while it
        // lives. The copies made below as descriptors 1 and 2 don't inherit the flag, so they
        // alone survive the exec.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // These pointers lead into the strings of args, so args must not change between here and
        // the spawn.
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number and leaves the pid unspecified on failure, hence the
        // reset to -1.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write ends: while it held them, reading would never meet the
        // end of the output and rest() would wait out its whole deadline.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    // A child that exitCode() has reaped is left alone, since its pid may belong to another
    // process by now. The check for a positive pid matters as well: kill() with -1 would signal
    // all processes it may reach. The waitpid() after the kill leaves no zombie behind.
    ~Command() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // Standard output up to and including the first line break, or what came within the time.
    std::string firstLine() {
        // Reads byte by byte so that nothing after the line break is taken from the pipe; what
        // follows stays there for out(). At the deadline or the end of the output the line comes
        // back without its break.
        std::string line;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        char c = 0;
        while (Clock::now() < deadline && wait(out_, deadline) && read(out_, &c, 1) == 1) {
            line += c;
            if (c == '\n')
                break;
        }
        return line;
    }

    // Exit code, or -1 when the command neither exits nor dies within the time.
    int exitCode() {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (Clock::now() < deadline) {
            // WNOHANG keeps the deadline in force, where a plain waitpid() could block for good.
            // The pipes are not drained meanwhile, so a command that writes more than a pipe holds
            // would block and run into the deadline.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // Death by a signal is reported the way shells do it: SIGKILL, number 9, gives
                // 137, which can't be mistaken for the 0, 1 or 2 the tests expect.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            // Polling no descriptors is just a sleep of 10 ms between two looks.
            poll(nullptr, 0, 10);
        }
        return -1;
    }

    // Reads to the end of the output, or for five seconds in all. A running command keeps its end
    // of the pipe open, so call this after exitCode() or it takes the full five seconds.
    std::string rest(int fd) {
        std::string all;
        char buffer[1024];
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        for (ssize_t got; wait(fd, deadline) && (got = read(fd, buffer, sizeof buffer)) > 0;)
            all.append(buffer, static_cast<std::size_t>(got));
        return all;
    }
    std::string out() { return rest(out_); }
    std::string err() { return rest(err_); }
    pid_t pid() const { return pid_; }

private:
    // True for data and also for a hang-up, so the read() that follows returns 0 at the end of the
    // output instead of blocking. The time left must be positive: poll() takes a negative timeout
    // as no limit. Less than a millisecond rounds down to 0 and counts as over.
    static bool wait(int fd, Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd item{fd, POLLIN, 0};
        return left.count() > 0 && poll(&item, 1, static_cast<int>(left.count())) == 1;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    // Set once the child is reaped; from then on pid_ must not be signalled.
    bool exited_ = false;
};

} // namespace

// Exit code 2 is kept for the command line itself; a start that fails for other reasons gives 1,
// as the tests further down check.
TEST(LocalsiteCommand, BadArgumentsExitWithTwo) {
    const std::vector<std::vector<std::string>> rows = {
        {"--bogus"},
        {"--port", "http"},
        {"--port"},
        {"--verification", "every-0"},
        {"--frames=1"},
        {"--omit-link="},
        {"--stall", "texas/austin"},
        {"--alert-loop"},
        {"--hold-post", "publish"},
        {"--state", "/tmp/postings.json"},
        {"--flow", "today", "--renew-after", "forever"},
    };
    for (const auto& row : rows) {
        Command command(row);
        EXPECT_EQ(command.exitCode(), 2) << row[0];
        EXPECT_EQ(command.out(), "") << row[0];
        // The problem, then one line of usage rather than the whole --help.
        const std::string err = command.err();
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix check.
        EXPECT_EQ(err.rfind("quillmoor-localsite: ", 0), 0u) << err;
        EXPECT_NE(err.find("\nusage: quillmoor-localsite [OPTIONS] (quillmoor-localsite --help "
                           "tells more)\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    }
    // Help that was asked for is a success and goes to standard output, unlike the usage line
    // after a mistake.
    Command help({"--help"});
    EXPECT_EQ(help.exitCode(), 0);
    const std::string usage = help.out();
    EXPECT_NE(usage.find("usage: quillmoor-localsite [--port N]"), std::string::npos);
    // The line break and two spaces before the option, and the space after it, match its own entry
    // in the list, not a mention in the usage summary.
    for (const std::string fault :
         {"--omit-link TEXT", "--stall PATH", "--alert-loop PATH", "--hold-post PATH"})
        EXPECT_NE(usage.find("\n  " + fault + " "), std::string::npos) << fault;
}

TEST(LocalsiteCommand, VersionIsOneLineOnStandardOutput) {
    Command version({"--version"});
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(version.out(), "quillmoor-localsite " + std::string(suite::kVersion) + "\n");
    EXPECT_EQ(version.err(), "");
    Command help({"--help"});
    EXPECT_EQ(help.exitCode(), 0);
    const std::string usage = help.out();
    // The option must appear twice, in the usage summary and with an entry of its own.
    for (const std::string option : {"[--help] [--version]", "\n  --version "})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(LocalsiteCommand, ServesUntilSignalledAndJournals) {
    char journal[] = "/tmp/localsite-cli-XXXXXX";
    // mkstemp() creates the file and opens it; only the name is needed here, so the descriptor is
    // closed at once.
    close(mkstemp(journal));
    // Both runs share one journal and post once each. The two lines expected at the end therefore
    // also prove that a second start appends instead of emptying the file.
    for (const int signal : {SIGTERM, SIGINT}) {
        Command command({"--port", "0", "--journal", journal, "--verification", "always"});
        const std::string line = command.firstLine();
        std::smatch match;
        // The whole line must match, break included, so one cut short by the deadline fails here.
        // The first group is the port the system picked for --port 0.
        ASSERT_TRUE(std::regex_match(line, match,
                                     std::regex(R"(listening on http://127\.0\.0\.1:(\d+)/\n)")))
            << line;
        httplib::Client client("127.0.0.1", std::stoi(match[1].str()));
        client.set_read_timeout(5);
        const auto home = client.Get("/");
        ASSERT_TRUE(home);
        EXPECT_EQ(home->status, 200);
        const auto resent = client.Post("/help/resend", "email=cli%40example.com",
                                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(resent);
        EXPECT_EQ(resent->status, 200);
        kill(command.pid(), signal);
        // Zero means the command handled the signal and left in order; dying of it would show as
        // 143 for SIGTERM or 130 for SIGINT.
        EXPECT_EQ(command.exitCode(), 0) << strsignal(signal);
    }
    std::ifstream in(journal);
    std::size_t lines = 0;
    // Only the start of the line is compared because the time differs from run to run.
    for (std::string line; std::getline(in, line); ++lines)
        EXPECT_TRUE(line.starts_with(R"({"event":"resend","email":"cli@example.com","time":")"))
            << line;
    EXPECT_EQ(lines, 2u);
    std::remove(journal);
}

namespace {

// The port from the listening line, or 0.
int portFrom(const std::string& line) {
    std::smatch match;
    if (!std::regex_match(line, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+)/\n)")))
        return 0;
    // Callers test for 0, which can't be a port being listened on.
    return std::stoi(match[1].str());
}

} // namespace

TEST(LocalsiteCommand, StopsPromptlyWhileAPageIsStalled) {
    Command command({"--stall", "/texas/austin"});
    const int port = portFrom(command.firstLine());
    ASSERT_NE(port, 0);
    localsite_test::RawClient client(port, "/texas/austin");
    // Waits for the opening of the page, so that the signal arrives while the rest is being held
    // back and not before the request was answered.
    ASSERT_NE(client.read(3s, "<body>").find("<body>"), std::string::npos);
    const auto asked = Clock::now();
    kill(command.pid(), SIGTERM);
    EXPECT_EQ(command.exitCode(), 0);
    // The stalled page looks at the stop flag every 100 ms, so the limit leaves ample room while
    // still catching a stop that waits for the client.
    EXPECT_LT(Clock::now() - asked, 1500ms);
    // Stopping must end the connection without sending the held-back remainder.
    EXPECT_EQ(client.read(2s), "");
    EXPECT_TRUE(client.closedByServer());
}

TEST(LocalsiteCommand, TakenPortOrUnwritableJournalExitWithOne) {
    quillmoor::localsite::Journal journal;
    // Binding is enough to occupy the port; this server never runs. The journal is declared first
    // because the server keeps a reference to it.
    quillmoor::localsite::SiteServer holder({}, journal);
    ASSERT_TRUE(holder.bind(0));
    Command taken({"--port", std::to_string(holder.port())});
    EXPECT_EQ(taken.exitCode(), 1);
    EXPECT_NE(taken.err().find("cannot listen on 127.0.0.1:"), std::string::npos);

    Command unwritable({"--journal", "/nonexistent-dir/journal.jsonl"});
    EXPECT_EQ(unwritable.exitCode(), 1);
    EXPECT_NE(unwritable.err().find("/nonexistent-dir/journal.jsonl"), std::string::npos);
}

TEST(LocalsiteCommand, ServesTodaysPagesWithTheirSwitches) {
    // The stall names a step by its query, s=area, so the pages asked for below still come at
    // once.
    Command command({"--flow", "today", "--returning", "--stall", "s=area"});
    const int port = portFrom(command.firstLine());
    ASSERT_NE(port, 0);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(5);
    const auto home = client.Get("/");
    ASSERT_TRUE(home);
    EXPECT_NE(home->body.find(">create a posting</a>"), std::string::npos);
    const auto opened = client.Get("/post");
    ASSERT_TRUE(opened);
    // The client doesn't follow redirects unless told to, so the 303 and its Location can be
    // checked themselves.
    EXPECT_EQ(opened->status, 303);
    EXPECT_TRUE(std::regex_match(
        opened->get_header_value("Location"),
        std::regex(R"(http://127\.0\.0\.1:\d+/k/[0-9a-f]{32}\?s=copyfromanother)")))
        << opened->get_header_value("Location");
    kill(command.pid(), SIGTERM);
    EXPECT_EQ(command.exitCode(), 0);

    // An option that belongs to another flow counts as a bad command line, hence 2.
    Command classic({"--mail-confirm"});
    EXPECT_EQ(classic.exitCode(), 2);
    EXPECT_NE(classic.err().find("option --mail-confirm needs --flow today"), std::string::npos);
}

TEST(LocalsiteCommand, ServesTheOtherSitesPages) {
    Command command({"--flow", "other"});
    const int port = portFrom(command.firstLine());
    ASSERT_NE(port, 0);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(5);
    const auto home = client.Get("/");
    ASSERT_TRUE(home);
    EXPECT_NE(home->body.find("<h1>neighbourhood board</h1>"), std::string::npos);
    EXPECT_NE(home->body.find(">place an ad</a>"), std::string::npos);
    const auto opened = client.Get("/place");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, 303);
    // Here the step is the last part of the path, after the 32-digit key, where today's flow puts
    // it in the query.
    EXPECT_TRUE(std::regex_match(opened->get_header_value("Location"),
                                 std::regex(R"(http://127\.0\.0\.1:\d+/place/[0-9a-f]{32}/where)")))
        << opened->get_header_value("Location");
    kill(command.pid(), SIGTERM);
    EXPECT_EQ(command.exitCode(), 0);
}

namespace {

// One posting as the site writes its state file; `area` and `renewed` vary.
std::string stateWith(const std::string& area, const std::string& renewed) {
    return R"({"published":1,"postings":[{"id":"7000000001",)"
           R"("address":"http://127.0.0.1:1/d/7000000001.html","published":"2024-05-01T09:30:00Z",)"
           R"("renewed":)" +
           renewed + R"(,"deleted":false,"crypt":"00ff00ff","area":")" + area +
           R"(","subarea":"Austin","typeId":"fso","categoryId":113,)"
           R"("category":"furniture - by owner","fields":[["PostingTitle","Oak table"]],)"
           R"("pictures":[]}]})";
}

// The temporary stream closes at the end of the statement, so the text is in the file before a
// command starts. Truncating keeps the tail of a longer earlier text from surviving.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(LocalsiteCommand, TodaysPostingsComeBackFromTheStateFile) {
    char state[] = "/tmp/localsite-state-XXXXXX";
    close(mkstemp(state));
    writeFile(state, stateWith("Texas", R"("2024-05-03T09:30:00Z")"));
    // The second run reads what the first one wrote, so a loss in either direction shows up.
    for (int run = 0; run < 2; ++run) {
        Command command({"--flow", "today", "--state", state, "--renew-after", "0"});
        const int port = portFrom(command.firstLine());
        ASSERT_NE(port, 0);
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(5);
        const auto manage = client.Get("/manage/7000000001");
        ASSERT_TRUE(manage);
        EXPECT_EQ(manage->status, 200);
        EXPECT_NE(manage->body.find("<p class=\"title\">Oak table</p>"), std::string::npos);
        EXPECT_NE(manage->body.find("value=\"Renew this Posting\">"), std::string::npos);
        EXPECT_EQ(client.Get("/d/7000000001.html")->status, 200);
        // An id that isn't in the file must fail, or the 200 above would prove nothing.
        EXPECT_EQ(client.Get("/d/7000000002.html")->status, 404);
        kill(command.pid(), SIGTERM);
        EXPECT_EQ(command.exitCode(), 0);
        // Written back as read, the renewal's time and the old port's address included.
        const std::string kept = readFile(state);
        // The space after the colon is the command's own formatting; stateWith() writes none, so a
        // match shows that the file was written anew and not merely left alone.
        EXPECT_NE(kept.find(R"("renewed": "2024-05-03T09:30:00Z")"), std::string::npos) << kept;
        EXPECT_NE(kept.find(R"("address": "http://127.0.0.1:1/d/7000000001.html")"),
                  std::string::npos)
            << kept;
    }
    std::remove(state);
}

TEST(LocalsiteCommand, StateFileThatCannotBeReadExitsWithOne) {
    char state[] = "/tmp/localsite-state-XXXXXX";
    close(mkstemp(state));
    struct Row {
        std::string path;
        std::string contents; // written first when the path is the temporary file
        std::string error;
    };
    // One row for each way to fail: no JSON at all, a place the site doesn't know, a malformed
    // time, and a path that can't be used. Postings are counted from 1 in the messages.
    const Row rows[] = {
        {state, "not a state", "cannot read state file " + std::string(state) + ": not JSON"},
        {state, stateWith("Atlantis", "null"), "posting 1: unknown area 'Atlantis'"},
        {state, stateWith("Texas", R"("tomorrow")"), R"(posting 1: "renewed" is not a time)"},
        {"/nonexistent-dir/state.json", "", "/nonexistent-dir/state.json"},
    };
    for (const Row& row : rows) {
        if (row.path == state)
            writeFile(state, row.contents);
        Command command({"--flow", "today", "--state", row.path});
        EXPECT_EQ(command.exitCode(), 1) << row.error;
        // No listening line may appear: the state is read before the site is announced.
        EXPECT_EQ(command.out(), "") << row.error;
        EXPECT_NE(command.err().find(row.error), std::string::npos) << row.error;
        // A file that could not be read is left as it was.
        if (row.path == state) {
            EXPECT_EQ(readFile(state), row.contents);
        }
    }
    std::remove(state);
}
