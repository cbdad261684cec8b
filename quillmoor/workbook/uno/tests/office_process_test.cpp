/*
 * Checks how OfficeProcess starts a child, shields it from this process, waits for it and ends it,
 * with short /bin/sh scripts in place of an office. The scripts report through files in a
 * temporary folder, read after waitForExit, or with waitForFile while the child may still run.
 * Whether a process has ended is read from /proc, which also works for processes that are not our
 * children.
 */
#include "office_process.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using quillmoor::uno::OfficeProcess;
using quillmoor::uno::testing::readFile;
using quillmoor::uno::testing::TemporaryFolder;

OfficeProcess shell(const std::string& script) {
    return OfficeProcess("/bin/sh", {"-c", script});
}

// True once `pid` is gone or only a zombie waiting for its (new) parent.
bool ended(pid_t pid) {
    // readFile gives an empty string for a missing file, so `state` stays empty once the process
    // is gone.
    std::istringstream stat(readFile("/proc/" + std::to_string(pid) + "/stat"));
    std::string ignored;
    std::string state;
    stat >> ignored >> ignored >> state; // "pid (name) state": names here have no blanks
    return state.empty() || state == "Z";
}

bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Waits for the child to write a non-empty file.
std::string waitForFile(const std::string& path) {
    // Tries for about 5 s (500 times 10 ms). The closing line break shows that the whole line has
    // arrived; on timeout the result is empty.
    for (int attempt = 0; attempt < 500; ++attempt) {
        const std::string content = readFile(path);
        if (!content.empty() && content.back() == '\n')
            return content;
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

TEST(OfficeProcess, ReportsTheExitStatus) {
    struct Row {
        std::string script;
        int status;
    };
    // In the last row the shell kills itself; death by a signal is reported as 128 plus its
    // number, here 128 + 9 = 137.
    const Row rows[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", 128 + SIGKILL}};
    for (const Row& row : rows) {
        OfficeProcess process = shell(row.script);
        ASSERT_TRUE(process.waitForExit(5s)) << row.script;
        EXPECT_EQ(process.exitStatus(), row.status) << row.script;
    }
}

TEST(OfficeProcess, RunsInASessionOfItsOwnWithQuietStdio) {
    TemporaryFolder folder;
    const std::string out = folder / "out";
    // Command substitution reads the shell's own descriptors before any redirection.
    OfficeProcess process = shell("echo \"$(cut -d' ' -f6 /proc/$$/stat) $(readlink /proc/$$/fd/0) "
                                  "$(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)\" > " +
                                  out + "; echo noise; echo noise >&2");
    ASSERT_TRUE(process.waitForExit(5s));
    // Field 6 of the stat line is the session id. That it equals the child's own process id shows
    // that the child leads a new session.
    EXPECT_EQ(readFile(out), std::to_string(process.id()) + " /dev/null /dev/null /dev/null\n");
}

TEST(OfficeProcess, SettingsReplaceOrAddVariables) {
    TemporaryFolder folder;
    const std::string out = folder / "environment";
    // Both variables are set in this process: one must reach the child unchanged, the other must
    // give way to the setting of the same name.
    setenv("QUILLMOOR_TEST_KEPT", "kept", 1);
    setenv("QUILLMOOR_TEST_REPLACED", "old", 1);
    OfficeProcess child("/bin/sh",
                        {"-c", "echo \"$QUILLMOOR_TEST_KEPT $QUILLMOOR_TEST_REPLACED "
                               "$QUILLMOOR_TEST_ADDED\" > '" +
                                   out + "'"},
                        {"QUILLMOOR_TEST_REPLACED=new", "QUILLMOOR_TEST_ADDED=added"});
    EXPECT_EQ(waitForFile(out), "kept new added\n");
    unsetenv("QUILLMOOR_TEST_KEPT");
    unsetenv("QUILLMOOR_TEST_REPLACED");
}

TEST(OfficeProcess, InheritsNoDescriptorOfOurs) {
    TemporaryFolder folder;
    const int ours = open("/dev/null", O_RDONLY); // no O_CLOEXEC on purpose
    // Descriptors 0 to 2 exist in the child anyway, so only a number from 3 up can show whether
    // one was inherited.
    ASSERT_GE(ours, 3);
    const std::string out = folder / "out";
    OfficeProcess process = shell("test -e /proc/$$/fd/" + std::to_string(ours) +
                                  " && echo open > " + out + " || echo closed > " + out);
    ASSERT_TRUE(process.waitForExit(5s));
    close(ours);
    EXPECT_EQ(readFile(out), "closed\n");
}

TEST(OfficeProcess, StopEndsTheWholeGroup) {
    TemporaryFolder folder;
    const std::string out = folder / "grandchild";
    // The grandchild ignores SIGTERM, as a busy office might: the group still ends.
    OfficeProcess process = shell("(trap '' TERM; exec sleep 60) & echo $! > " + out + "; wait");
    const pid_t grandchild = std::stoi(waitForFile(out));
    // An ignored signal stays ignored across exec, so the sleep survives SIGTERM and stop must go
    // further once the 300 ms are over.
    process.stop(300ms);
    EXPECT_TRUE(process.exitStatus());
    EXPECT_TRUE(endsWithin(grandchild, 5s));
}

TEST(OfficeProcess, DestructionStopsARunningChildUnlessReleased) {
    TemporaryFolder folder;
    const std::string out = folder / "pid";
    pid_t stopped = 0;
    {
        OfficeProcess process = shell("echo $$ > " + out + "; exec sleep 60");
        stopped = process.id();
        // Makes sure the script is under way before the object is destroyed; exec keeps the
        // process id, so `stopped` is then the sleep.
        waitForFile(out);
    }
    EXPECT_TRUE(endsWithin(stopped, 5s));

    pid_t kept = 0;
    {
        OfficeProcess process = shell("exec sleep 60");
        kept = process.id();
        process.release();
    }
    // Leaves time for a wrongly sent signal to take effect before the child is looked at. Once
    // released, the child is this case's to kill.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(ended(kept));
    kill(kept, SIGKILL);
    EXPECT_TRUE(endsWithin(kept, 5s));
}

TEST(OfficeProcess, AMissingProgramIsASystemError) {
    EXPECT_THROW(OfficeProcess("/nonexistent/soffice", {}), std::system_error);
    TemporaryFolder folder;
    // A folder exists but cannot be executed, so this start fails for another reason than the
    // missing path above.
    EXPECT_THROW(OfficeProcess(folder.path().string(), {}), std::system_error);
}

} // namespace
