/*
 * Tests the helpers that tell which office wrote a lock file, which profile it ran on and whether
 * that office is gone. The lock tests work on plain text and given facts: an entry is split into
 * fields, matched with a profile URL, then judged stale or not. The profile tests build what the
 * helpers read in throwaway folders, such as a process tree, a bootstraprc or a configuration
 * folder, and change environment variables only within a scope. Only the processFileText test
 * reads the real /proc. Many rows expect a refusal, because a lock wrongly taken for ours would be
 * deleted under a running office.
 */
#include "office_lock.h"
#include "office_profiles.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

using namespace quillmoor::uno;
using namespace std::string_literals;
using quillmoor::uno::testing::readFile;
using quillmoor::uno::testing::TemporaryFolder;

TEST(OfficeLock, SitsBesideTheDocument) {
    EXPECT_EQ(officeLockPath("/w/my book.xls"), "/w/.~lock.my book.xls#");
    // A missing lock reads as empty text, which parseOfficeLock refuses below, so
    // removeStaleOfficeLock needs no separate test for a missing file.
    EXPECT_EQ(officeLockText("/nowhere/.~lock.x#"), "");
}

// An entry is five fields split by commas and closed by a semicolon; a newline may follow. A
// backslash makes the next character plain, so the file's "Smith\, Ann\\" reads as "Smith, Ann\".
// Percent codes in the URL are left as they are.
TEST(OfficeLock, ReadsTheEntryAnOfficeWrites) {
    struct Row {
        std::string text;
        std::optional<std::vector<std::string>> fields; // nothing: not a lock entry
    };
    const Row rows[] = {
        // As LibreOffice 7.4 wrote it here: no user name set, a profile of ours.
        {",root,vm,14.12.2026 21:23,file:///tmp/locktry/prof%20x;",
         {{"", "root", "vm", "14.12.2026 21:23", "file:///tmp/locktry/prof%20x"}}},
        {"Ann Other,ann,otherhost,14.12.2024 10:00,file:///home/ann/.config/libreoffice/4;\n",
         {{"Ann Other", "ann", "otherhost", "14.12.2024 10:00",
           "file:///home/ann/.config/libreoffice/4"}}},
        {"Smith\\, Ann\\\\,ann,h,t,file:///p\\;q;",
         {{"Smith, Ann\\", "ann", "h", "t", "file:///p;q"}}},
        {"", std::nullopt},
        {"a,b,c,d,e", std::nullopt},    // unfinished
        {"a,b,c,d;", std::nullopt},     // a field short
        {"a,b,c,d,e,f;", std::nullopt}, // one too many
    };
    for (const Row& row : rows) {
        const std::optional<OfficeLock> lock = parseOfficeLock(row.text);
        // ASSERT and not EXPECT: after a mismatch the code below would dereference an empty
        // optional.
        ASSERT_EQ(lock.has_value(), row.fields.has_value()) << row.text;
        if (!lock)
            continue;
        EXPECT_EQ((std::vector<std::string>{lock->name, lock->systemUser, lock->host, lock->time,
                                            lock->profileUrl}),
                  *row.fields)
            << row.text;
    }
}

// Profiles are compared as folders, so a slash at the end of either URL makes no difference. The
// whole name must match: "Ab1" is only the beginning of "Ab12". An empty URL names no profile,
// even when the lock's own field is empty as well. The watcher deletes a lock on this answer.
TEST(OfficeLock, ALockNamesTheProfileOfTheOfficeThatWroteIt) {
    const std::string ours = "file:///tmp/run/quillmoor-office-Ab12";
    const struct {
        const char* text;
        std::string profileUrl;
        bool named;
    } rows[] = {
        {",root,vm,14.12.2026 21:23,file:///tmp/run/quillmoor-office-Ab12;", ours, true},
        {",root,vm,14.12.2026 21:23,file:///tmp/run/quillmoor-office-Ab12/;", ours, true},
        {",root,vm,14.12.2026 21:23,file:///tmp/run/quillmoor-office-Ab12;", ours + "/", true},
        {",root,vm,14.12.2026 21:23,file:///tmp/run/quillmoor-office-Ab1;", ours, false},
        {",root,vm,14.12.2026 21:23,file:///home/ann/.config/libreoffice/4;", ours, false},
        {"", ours, false},
        {"not a lock", ours, false},
        {",root,vm,14.12.2026 21:23,;", "", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(lockNamesProfile(row.text, row.profileUrl), row.named)
            << row.text << " / " << row.profileUrl;
}

// A lock is stale only if host and login are ours, its profile is the configured one or a
// throwaway one directly in the temporary folder, and no running office uses that profile. Each
// refusing row breaks one of these conditions and keeps the others.
TEST(OfficeLock, OnlyALockOfADeadOfficeOfOursIsStale) {
    const std::string live = "/tmp/run/quillmoor-office-Live01";
    const std::string dead = "/tmp/run/quillmoor-office-Dead01";
    const std::string configured = "/home/ann/.config/libreoffice/4";
    struct Row {
        std::string what;
        std::string host;
        std::string user;
        // The folder that the lock's profile URL names, worked out by the caller; nothing when it
        // names none.
        std::optional<std::string> profile;
        // One entry for each running office. An empty one is an office on an unknown profile,
        // which could be the very one in question, so it keeps every lock from being stale.
        std::vector<std::optional<std::string>> running;
        bool stale;
    };
    const Row rows[] = {
        {"a dead throwaway profile", "vm", "ann", dead, {live}, true},
        {"its folder spelt with a slash", "vm", "ann", dead + "/", {live}, true},
        {"the host as DNS names it", "vm.example.org", "ann", dead, {live}, true},
        {"the configured profile, no office on it", "vm", "ann", configured, {live}, true},
        {"nothing runs at all", "vm", "ann", dead, {}, true},
        {"another host", "othervm", "ann", dead, {live}, false},
        {"a host that only starts alike", "vm2", "ann", dead, {live}, false},
        {"another host's domain name", "vm2.example.org", "ann", dead, {live}, false},
        {"another login", "vm", "bob", dead, {live}, false},
        {"a live throwaway profile", "vm", "ann", live, {live}, false},
        {"a live one spelt otherwise",
         "vm",
         "ann",
         "/tmp/run/./quillmoor-office-Live01/",
         {live},
         false},
        {"the configured profile in use", "vm", "ann", configured, {live, configured}, false},
        {"an office whose profile is unknown", "vm", "ann", dead, {live, std::nullopt}, false},
        {"a throwaway name in another folder",
         "vm",
         "ann",
         "/var/tmp/quillmoor-office-Dead01",
         {live},
         false},
        {"a name one letter short", "vm", "ann", "/tmp/run/quillmoor-office-Dead0", {live}, false},
        {"a folder inside one", "vm", "ann", dead + "/user", {live}, false},
        {"another profile of the user", "vm", "ann", "/home/ann/other", {live}, false},
        {"a profile URL that names no folder", "vm", "ann", std::nullopt, {live}, false},
    };
    for (const Row& row : rows) {
        // OfficeLock takes the user before the host, the other way round from Row. The URL is a
        // dummy because the folder is passed separately.
        const OfficeLock lock{"", row.user, row.host, "14.12.2026 21:23", "file:///ignored"};
        // The temporary folder ends in a slash and the profiles' parent does not, so the rows also
        // cover that spelling.
        const LockFacts facts{"vm", "ann", "/tmp/run/", configured, row.running};
        EXPECT_EQ(isStaleLockOfOurs(lock, row.profile, facts), row.stale) << row.what;
    }
}

// Writes the string by its length, so the NUL bytes inside a command line reach the file.
void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Only numbered folders whose comm is soffice.bin count, which leaves out "self" and the oosplash
// process. An empty command line gives no entry. Process 104 names two profiles and gives two
// entries, so that both count as in use.
TEST(OfficeProfiles, RunningOfficesAreReadFromTheirCommandLines) {
    TemporaryFolder proc;
    const struct {
        const char* pid;
        const char* name;
        // A std::string, since arguments are separated by NUL bytes and a plain C string would end
        // at the first.
        std::string commandLine;
    } processes[] = {
        {"100", "soffice.bin\n",
         "/usr/lib/libreoffice/program/soffice.bin\0-env:UserInstallation=file:///tmp/a\0"
         "--headless\0"s},
        {"101", "soffice.bin\n", "soffice.bin\0--headless\0"s},
        {"102", "oosplash\n", "oosplash\0-env:UserInstallation=file:///tmp/b\0"s},
        {"103", "soffice.bin\n", ""}, // a zombie
        {"104", "soffice.bin\n",
         "soffice.bin\0-env:UserInstallation=file:///x\0-env:UserInstallation=y\0"s},
        {"self", "soffice.bin\n", "soffice.bin\0"s},
    };
    for (const auto& process : processes) {
        std::filesystem::create_directory(proc.path() / process.pid);
        writeText(proc.path() / process.pid / "comm", process.name);
        writeText(proc.path() / process.pid / "cmdline", process.commandLine);
    }
    std::optional<std::vector<RunningOffice>> offices = runningOffices(proc.path());
    ASSERT_TRUE(offices);
    std::vector<std::pair<pid_t, std::optional<std::string>>> found;
    for (const RunningOffice& office : *offices)
        found.emplace_back(office.pid, office.profileUrl);
    std::sort(found.begin(), found.end());
    const std::vector<std::pair<pid_t, std::optional<std::string>>> expected = {
        {100, "file:///tmp/a"}, {101, std::nullopt}, {104, "file:///x"}, {104, "y"}};
    EXPECT_EQ(found, expected);
    // Nothing, not an empty list: an empty list would say that no office runs, and a lock could
    // then be judged stale.
    EXPECT_EQ(runningOffices(proc / "missing"), std::nullopt);
}

// Restores an environment variable when the test is done with it.
class EnvironmentChange {
public:
    // The old value is copied before the change, because setenv may invalidate the pointer getenv
    // returned. A variable that was not set leaves old_ empty, and the destructor then unsets it
    // again instead of leaving it as empty text.
    EnvironmentChange(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~EnvironmentChange() { set(old_); }
    // A copy would restore the variable a second time, perhaps after a later change.
    EnvironmentChange(const EnvironmentChange&) = delete;
    EnvironmentChange& operator=(const EnvironmentChange&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(OfficeProfiles, AThrowawayProfileMadeFromThePatternIsRecognised) {
    TemporaryFolder temporary;
    // Set before the pattern is asked for, and still in force when temporaryFolder() is called
    // below.
    const EnvironmentChange tmpdir("TMPDIR", temporary.path().string());
    std::string made = throwawayProfilePattern();
    // mkdtemp writes the chosen letters over the Xs in the string itself, so `made` is the real
    // folder name from here on.
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    EXPECT_EQ(std::filesystem::path(made).parent_path(), temporary.path());
    EXPECT_TRUE(isThrowawayProfile(made, temporaryFolder()));
    EXPECT_FALSE(isThrowawayProfile(made, "/elsewhere"));
}

TEST(OfficeProfiles, TheDefaultProfileFollowsTheConfigurationFolder) {
    TemporaryFolder home;
    std::filesystem::create_directory(home.path() / "config");
    // Holds for the whole test, while each inner block puts XDG_CONFIG_HOME back at its end.
    const EnvironmentChange homeVariable("HOME", home.path().string());
    {
        const EnvironmentChange config("XDG_CONFIG_HOME", home / "config");
        EXPECT_EQ(defaultProfileDir(), home / "config/libreoffice/4");
    }
    {
        // The office passes over a configuration folder that does not exist.
        const EnvironmentChange config("XDG_CONFIG_HOME", home / "missing");
        EXPECT_EQ(defaultProfileDir(), home / ".config/libreoffice/4");
    }
    const EnvironmentChange config("XDG_CONFIG_HOME", std::nullopt);
    // The .config folder was never made here: the fallback is returned without having to exist.
    EXPECT_EQ(defaultProfileDir(), home / ".config/libreoffice/4");
}

TEST(OfficeProfiles, AProcessFileIsReadWholeOrNotAtAll) {
    const std::string ours = std::to_string(getpid()) + " (";
    // /proc/self is whichever process reads it, so our own pid at the start shows that the right
    // file was read from its first byte.
    EXPECT_EQ(processFileText("/proc/self/stat").rfind(ours, 0), 0u);
    // Linux gives out no pid this high. The watcher's livingMember relies on the empty text: it
    // finds no ')' in it and counts the process as ended.
    EXPECT_EQ(processFileText("/proc/999999999/stat"), "");
    EXPECT_EQ(processFileText("/proc/self"), ""); // a folder gives nothing, throws nothing
}

TEST(OfficeProfiles, TheOfficeVersionIsReadFromItsProductKey) {
    struct Row {
        std::string bootstraprc; // nothing: no such file
        std::optional<std::string> version;
    };
    const Row rows[] = {
        {"[Bootstrap]\nInstallMode=<installmode>\nProductKey=LibreOffice 7.4\n", "7.4"},
        {"ProductKey=LibreOffice 24.8\nUserInstallation=x\n", "24.8"},
        {"ProductKey=LibreOffice\n", std::nullopt},
        {"ProductKey=LibreOffice 7.4.7.2\n", std::nullopt}, // not the MAJOR.MINOR it records
        {"ProductKey=LibreOffice 7.x\n", std::nullopt},
        {"ProductKey=LibreOffice .4\n", std::nullopt},
        {"InstallMode=<installmode>\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        TemporaryFolder program;
        // The unnamed stream is closed at the end of this statement, before officeVersion opens
        // the file.
        std::ofstream(program.path() / "bootstraprc") << row.bootstraprc;
        EXPECT_EQ(officeVersion(program.path().string()), row.version) << row.bootstraprc;
    }
    // The empty row above still creates a file, so a folder that does not exist is tried
    // separately.
    EXPECT_EQ(officeVersion("/nowhere"), std::nullopt);
}

TEST(OfficeProfiles, OnlyANewProfileIsSeeded) {
    TemporaryFolder folder;
    const std::filesystem::path fresh = folder / "fresh";
    // Neither the profile folder nor its "user" folder exists yet, so both have to be made.
    seedNewProfile(fresh.string(), "7.4");
    const std::string settings = readFile(fresh / "user/registrymodifications.xcu");
    EXPECT_NE(settings.find("<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
                            "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>7.4</value>"),
              std::string::npos)
        << settings;

    // A profile in use, even one with no settings yet, is the user's.
    const std::filesystem::path used = folder / "used";
    // The bare "user" folder is what marks a profile as existing, whether or not it holds
    // settings.
    std::filesystem::create_directories(used / "user");
    seedNewProfile(used.string(), "7.4");
    EXPECT_FALSE(std::filesystem::exists(used / "user/registrymodifications.xcu"));
    // Stands for settings changed since the seeding; a second call with the same version must not
    // write over them.
    std::ofstream(fresh / "user/registrymodifications.xcu") << "the user's";
    seedNewProfile(fresh.string(), "7.4");
    EXPECT_EQ(readFile(fresh / "user/registrymodifications.xcu"), "the user's");
}

} // namespace
