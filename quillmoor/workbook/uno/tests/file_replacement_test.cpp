/*
 * Exercises replaceWholeFile, which hands a writer a temporary path beside the target and then
 * puts the written copy in the target's place. Every test works in a throwaway folder around
 * "book.xls" and afterwards looks at the content, the identity or the names left there. The
 * failure tables give each row callbacks that spoil one step; their loops check the error number,
 * part of the message and that no temporary file stays behind. ReplacementChecks carries the last
 * seen identity and the damage check into a call, and the identity a call returns is the one to
 * pass to the next.
 */
#include "file_replacement.h"
#include "test_files.h"

#include "automation/automation_error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using automation::AutomationError;
using quillmoor::uno::fileIdentity;
using quillmoor::uno::ReplacementChecks;
using quillmoor::uno::replaceWholeFile;
using quillmoor::uno::testing::readFile;
using quillmoor::uno::testing::setImmutable;
using quillmoor::uno::testing::TemporaryFolder;

// The stream is a temporary object, so the file is flushed and closed when the statement ends and
// can be read at once. An existing file is overwritten in place and keeps its inode, unlike one
// put there by a rename.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Hidden names are listed too, so a leftover temporary file makes the comparison fail. A set keeps
// the unspecified order of the directory out of it.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

struct stat statusOf(const std::string& path) {
    // Zeroed first: after a failed stat the expectation is reported, and the caller compares
    // against zeros instead of garbage.
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(FileReplacement, TheNewCopyTakesThePlaceWithTheFilesPermissionsAndOwner) {
    struct Row {
        std::string writer;
        std::function<void(const std::string&)> write;
    };
    const Row rows[] = {
        {"writes into the temporary file", [](const std::string& to) { writeText(to, "new"); }},
        {"puts a file of its own in its place",
         [](const std::string& to) {
             // The rename puts another inode at the temporary path. A mode or owner given only to
             // the file that stood there before would be lost with it.
             writeText(to + ".own", "new");
             std::filesystem::rename(to + ".own", to);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.writer);
        TemporaryFolder folder;
        const std::string path = folder / "book.xls";
        writeText(path, "old");
        // Not the 0644 a new file gets under the usual umask of 022, so a copy left with default
        // permissions shows.
        chmod(path.c_str(), 0640);
        // Only a privileged process may give a file away, so the owner is checked only as root.
        // The two ids differ, so that a swapped user and group would show.
        const bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(chown(path.c_str(), 1234, 2345), 0);
        }
        // Kept for the checks on the name below, since the temporary file itself is gone once the
        // call returns.
        std::string given;
        replaceWholeFile(path, [&](const std::string& temporary) {
            given = temporary;
            EXPECT_EQ(readFile(path), "old"); // untouched while the copy is written
            row.write(temporary);
        });
        EXPECT_EQ(readFile(path), "new");
        const struct stat after = statusOf(path);
        // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type,
        // which st_mode holds as well.
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(after.st_uid, 1234u);
            EXPECT_EQ(after.st_gid, 2345u);
        }
        // Beside the file, hidden, and not to be taken for the office's ".~lock.NAME#".
        const std::filesystem::path temporary(given);
        // A rename cannot cross file systems, so the copy has to be written in the folder of the
        // file it replaces.
        EXPECT_EQ(temporary.parent_path(), folder.path());
        const std::string name = temporary.filename().string();
        EXPECT_EQ(name.front(), '.');
        EXPECT_NE(name.rfind(".~lock.", 0), 0u) << name;
        EXPECT_NE(name.back(), '#') << name;
        EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"book.xls"});
    }
}

TEST(FileReplacement, AFailureLeavesTheOriginalAndNoTemporaryFile) {
    struct Row {
        std::string what;
        std::function<bool(const TemporaryFolder&)> prepare; // false: cannot be set up here
        std::function<void(const std::string&)> write;
        bool writerRuns;
        int number; // 0: the writer's own exception
        std::string said;
    };
    const auto writeNew = [](const std::string& to) { writeText(to, "new"); };
    const auto nothing = [](const TemporaryFolder&) { return true; };
    const Row rows[] = {
        {"the writer fails", nothing,
         [](const std::string& to) {
             // Half a copy is written before the throw, so that there is something to clean up.
             writeText(to, "half");
             throw std::runtime_error("writer failed");
         },
         true, 0, "writer failed"},
        {"the writer leaves no file", nothing,
         [](const std::string& to) { std::filesystem::remove(to); }, true, 75,
         "the new copy cannot be opened"},
        {"the file is immutable",
         [](const TemporaryFolder& folder) { return setImmutable(folder / "book.xls", true); },
         writeNew, false, 70, "the file is read-only"},
        {"the folder is immutable",
         [](const TemporaryFolder& folder) { return setImmutable(folder.path(), true); }, writeNew,
         false, 70, "its folder is read-only"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TemporaryFolder folder;
        const std::string path = folder / "book.xls";
        writeText(path, "old");
        // Setting the flag takes privileges and a file system that knows it. Where that fails the
        // row is skipped, not failed.
        if (!row.prepare(folder)) {
            std::cout << "chattr +i does not work here: skipping '" << row.what << "'\n";
            continue;
        }
        bool ran = false;
        // Stays 0 unless an AutomationError arrives, which is how the writer's own exception is
        // told apart. If nothing is thrown at all, `said` stays empty and the search for row.said
        // below fails.
        int number = 0;
        std::string said;
        try {
            replaceWholeFile(path, [&](const std::string& temporary) {
                ran = true;
                row.write(temporary);
            });
        } catch (const AutomationError& error) {
            number = error.number();
            said = error.description();
        } catch (const std::runtime_error& error) {
            said = error.what();
        }
        // The flags are cleared before anything is checked, because nothing immutable, nor
        // anything inside an immutable folder, can be deleted when the test cleans up. For the
        // other rows these calls change nothing.
        setImmutable(path, false);
        setImmutable(folder.path(), false);
        EXPECT_EQ(ran, row.writerRuns);
        EXPECT_EQ(number, row.number) << said;
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        // Only the errors replaceWholeFile raises itself name the file; the writer's text comes
        // through as it was thrown.
        if (row.number != 0) {
            EXPECT_NE(said.find("'" + path + "'"), std::string::npos) << said;
        }
        EXPECT_EQ(readFile(path), "old");
        EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"book.xls"});
    }
}

TEST(FileReplacement, OurOwnReplacementIsNoChangeByAnotherProgram) {
    TemporaryFolder folder;
    const std::string path = folder / "book.xls";
    writeText(path, "old");
    ReplacementChecks checks;
    checks.lastSeen = fileIdentity(path);
    for (const char* text : {"new", "newer", "newest"}) {
        // Round one is checked against the identity of "old", round two against what round one
        // returned. Were that not the identity of the file now in place, the second round would be
        // refused as a change by another program.
        checks.lastSeen = replaceWholeFile(
            path, [&](const std::string& to) { writeText(to, text); }, checks);
        EXPECT_EQ(checks.lastSeen, fileIdentity(path));
        EXPECT_EQ(readFile(path), text);
    }
}

TEST(FileReplacement, ACopyNotWholeOrAFileChangedElsewhereIsNotPutInPlace) {
    struct Row {
        std::string what;
        // Runs after lastSeen is taken, so whatever it does to the file counts as a change.
        std::function<void(const std::string& path)> meanwhile; // before the replacement
        std::function<void(const std::string& path, const std::string& to)> write;
        std::optional<std::string> damage;
        std::string said;
        std::optional<std::string> left; // the file's content after; nothing: no file
    };
    const auto nothing = [](const std::string&) {};
    const auto writeNew = [](const std::string&, const std::string& to) { writeText(to, "new"); };
    const Row rows[] = {
        {"the copy is cut short", nothing,
         [](const std::string&, const std::string& to) {
             writeText(to, "ne");
             // What a failed store of the office leaves: its lock on the copy.
             const std::filesystem::path copy(to);
             // This lock has to go with the copy: the folder may hold only book.xls afterwards.
             writeText((copy.parent_path() / (".~lock." + copy.filename().string() + "#")).string(),
                       "lock");
         },
         "it is cut short", "the office wrote an incomplete copy (it is cut short)", "old"},
        {"another program saved the file",
         [](const std::string& path) { writeText(path, "theirs"); }, writeNew, std::nullopt,
         "was changed by another program", "theirs"},
        {"another program saved it while the copy was written", nothing,
         [](const std::string& path, const std::string& to) {
             // The change comes while the writer runs, so a comparison made only before the writer
             // is called would miss it.
             writeText(path + ".theirs", "theirs");
             std::filesystem::rename(path + ".theirs", path);
             writeText(to, "new");
         },
         std::nullopt, "was changed by another program", "theirs"},
        {"the file was removed", [](const std::string& path) { std::filesystem::remove(path); },
         writeNew, std::nullopt, "was removed or moved away", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TemporaryFolder folder;
        const std::string path = folder / "book.xls";
        writeText(path, "old");
        ReplacementChecks checks;
        checks.lastSeen = fileIdentity(path);
        checks.damage = [&row](const std::string&) { return row.damage; };
        row.meanwhile(path);
        try {
            replaceWholeFile(
                path, [&](const std::string& to) { row.write(path, to); }, checks);
            ADD_FAILURE() << "replaced";
        } catch (const AutomationError& error) {
            EXPECT_EQ(error.number(), 75) << error.description();
            EXPECT_NE(error.description().find(row.said), std::string::npos) << error.description();
        }
        if (row.left) {
            EXPECT_EQ(readFile(path), *row.left);
            EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"book.xls"});
        } else {
            // A file someone removed must not come back, and the refused copy must be gone too.
            EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{});
        }
    }
}

TEST(FileReplacement, AFolderInTheFilesPlaceIsNotReplaced) {
    TemporaryFolder folder;
    const std::string path = folder / "book.xls";
    std::filesystem::create_directory(path);
    // Something inside the folder makes any attempt to delete or empty it visible.
    writeText(folder / "book.xls/inside", "kept");
    try {
        // Called without checks, so the refusal comes from the folder in the way and not from a
        // changed identity.
        replaceWholeFile(path, [](const std::string& to) { writeText(to, "new"); });
        ADD_FAILURE() << "replaced a folder";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.number(), 75) << error.description();
        EXPECT_NE(error.description().find("cannot take the file's place"), std::string::npos)
            << error.description();
    }
    EXPECT_EQ(readFile(folder / "book.xls/inside"), "kept");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"book.xls"});
}

} // namespace
