#include "office_saved_files.h"
#include "test_files.h"
#include "uno_spreadsheet.h"
#include "whole_workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <poll.h>
#include <pwd.h>
#include <random>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using namespace quillmoor;
using automation::AutomationError;
using quillmoor::uno::testing::readFile;
using quillmoor::uno::testing::runFixtures;
using quillmoor::uno::testing::setImmutable;
using quillmoor::uno::testing::shellWord;
using quillmoor::uno::testing::storeWithPassword;
using quillmoor::uno::testing::TemporaryFolder;

constexpr std::int32_t kRed = 255;
constexpr std::int32_t kBlue = 0xFF0000;

UnoEngineOptions throwawayOptions(const std::string& pipeSuffix) {
    UnoEngineOptions options;
    options.programDir = QUILL_OFFICE_PROGRAM_DIR;
    options.pipeName = "quillmoor-test-" + std::to_string(getpid()) + pipeSuffix;
    options.profile = OfficeProfile::Throwaway;
    return options;
}

// True while a live (not zombie) process is in the process group: the office
// is soffice.bin under oosplash, both in the group of the process we started.
bool groupRuns(pid_t group) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string stat = readFile(entry.path() / "stat");
        const std::size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string state;
        pid_t parent = 0;
        pid_t processGroup = 0;
        fields >> state >> parent >> processGroup;
        if (processGroup == group && state != "Z")
            return true;
    }
    return false;
}

// The office started once for the whole run: starting one costs seconds.
class Office : public ::testing::Environment {
public:
    void SetUp() override {
        runFixtures("make " + shellWord(fixtures.path()));
        engine = std::make_unique<UnoSpreadsheetEngine>(throwawayOptions(""));
        const auto before = std::chrono::steady_clock::now();
        try {
            application = engine->start();
        } catch (const AutomationError& error) {
            FAIL() << "no office to test against: " << error.description(); // skips the cases
        }
        std::cout
            << "office started in "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count()
            << " s\n";
        pid = engine->officeProcessId();
    }
    void TearDown() override {
        application.reset();
        const auto before = std::chrono::steady_clock::now();
        engine.reset();
        std::cout
            << "office ended in "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count()
            << " s\n";
        // Nothing of ours stays behind: no process, and the pipe is free again.
        EXPECT_FALSE(groupRuns(pid));
        UnoSpreadsheetEngine probe(throwawayOptions(""));
        EXPECT_THROW(probe.attachRunning(), AutomationError);
    }

    TemporaryFolder fixtures;
    std::unique_ptr<UnoSpreadsheetEngine> engine;
    std::shared_ptr<SpreadsheetApplication> application;
    pid_t pid = 0;
};

Office* office = nullptr;

// Each case works on its own copies, so saving never touches another's files.
struct OfficeTest : ::testing::Test {
    std::string copy(const std::string& fixture, const std::string& as = "") {
        const std::string target = folder / (as.empty() ? fixture : as);
        std::filesystem::copy_file(office->fixtures / fixture, target);
        return target;
    }
    SpreadsheetApplication& app() { return *office->application; }
    TemporaryFolder folder;
};

// The number and description a call fails with.
template <typename Call> std::pair<int, std::string> failure(Call&& call) {
    try {
        call();
    } catch (const AutomationError& error) {
        return {error.number(), error.description()};
    }
    return {0, "no error"};
}

struct CellDump {
    bool bold;
    std::string colour;
    std::string value;
    bool operator==(const CellDump&) const = default;
};
using Dump = std::map<std::pair<int, int>, CellDump>;

std::ostream& operator<<(std::ostream& out, const CellDump& cell) {
    return out << "{bold " << cell.bold << ", colour " << cell.colour << ", " << cell.value << "}";
}

// Cells and fonts as an independent reader (xlrd, openpyxl, the ODF XML) sees them.
Dump dump(const std::string& path) {
    Dump cells;
    std::istringstream lines(runFixtures("dump " + shellWord(path)));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int row = 0;
        int column = 0;
        int bold = 0;
        CellDump cell;
        fields >> row >> column >> bold >> cell.colour;
        fields.get();
        std::getline(fields, cell.value);
        cell.bold = bold != 0;
        cells[{row, column}] = cell;
    }
    return cells;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string lockNameOf(const std::string& fileName) {
    return ".~lock." + fileName + "#";
}

// The value of a process's command-line argument that starts with `prefix`.
std::string argumentOf(pid_t pid, const std::string& prefix) {
    const std::string commandLine = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::istringstream arguments(commandLine);
    std::string argument;
    while (std::getline(arguments, argument, '\0'))
        if (startsWith(argument, prefix))
            return argument.substr(prefix.size());
    return "";
}

// The shared office's profile URL, as it writes it into its locks.
std::string sharedOfficeProfileUrl() {
    return argumentOf(office->pid, "-env:UserInstallation=");
}

std::string hostName() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

TEST_F(OfficeTest, StartedOfficeIsTheOneAttachedTo) {
    const std::string path = copy("book.xlsx");
    const auto started = app().open(path);
    // Within one engine, every name of the file gives the same workbook.
    std::filesystem::create_symlink(path, folder / "link.xlsx");
    EXPECT_EQ(app().open(folder / "link.xlsx"), started);
    EXPECT_EQ(office->engine->attachRunning()->open(path), started);
    {
        // Another engine (another program) attaches to the same office and
        // works on the very document loaded there, not on a second copy.
        UnoSpreadsheetEngine other(throwawayOptions(""));
        const auto attached = other.attachRunning()->open(path);
        EXPECT_NE(attached, started);
        attached->worksheet(1)->setCellBold(2, 1);
        EXPECT_EQ(other.officeProcessId(), 0);
        // A workbook it loads itself shows in that office, as the user's own
        // office shows it; the engine that started the office keeps its own hidden.
        const auto loadedThere = other.attachRunning()->open(copy("book.xls"));
        EXPECT_TRUE(shownInItsOffice(*loadedThere));
    }
    EXPECT_FALSE(shownInItsOffice(*started));
    started->save();
    EXPECT_TRUE(dump(path).at({2, 1}).bold);
    // The attached engine left the office and the document alone.
    EXPECT_TRUE(groupRuns(office->pid));
    EXPECT_EQ(started->worksheet(1)->cellText(2, 1), "California > San Diego");
}

// The office starts on a thread of its own: a setenv there would race every
// getenv of the main thread (the toolkit's settings, the browser engine's).
TEST_F(OfficeTest, StartingTheOfficeLeavesTheEnvironmentAlone) {
    EXPECT_EQ(std::getenv("URE_BOOTSTRAP"), nullptr);
}

TEST_F(OfficeTest, AFreshProfileOfOursSparesTheOfficeItsSelfTests) {
    std::string url = sharedOfficeProfileUrl();
    ASSERT_TRUE(startsWith(url, "file://")) << url;
    const std::filesystem::path profile = url.substr(std::string("file://").size());
    EXPECT_NE(readFile(profile / "user/registrymodifications.xcu").find("ooSetupLastVersion"),
              std::string::npos);
    // Written by the graphics self-tests, half a second of a start.
    EXPECT_FALSE(std::filesystem::exists(profile / "user/GraphicsRenderTests.log"));
}

TEST_F(OfficeTest, AttachingWithoutARunningOfficeFails) {
    UnoSpreadsheetEngine engine(throwawayOptions("-nobody"));
    const auto before = std::chrono::steady_clock::now();
    const auto [number, description] = failure([&] { engine.attachRunning(); });
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(number, 429);
    EXPECT_NE(description.find("quillmoor-test-" + std::to_string(getpid()) + "-nobody"),
              std::string::npos)
        << description;
}

TEST_F(OfficeTest, StartingWhereAnOfficeAlreadyListensFails) {
    UnoSpreadsheetEngine engine(throwawayOptions(""));
    const auto [number, description] = failure([&] { engine.start(); });
    EXPECT_EQ(number, 429);
    EXPECT_NE(description.find("already runs"), std::string::npos) << description;
    EXPECT_EQ(engine.officeProcessId(), 0);
}

TEST_F(OfficeTest, AnOfficeThatCannotStartIsReportedAndCleanedUp) {
    struct Row {
        std::string script; // the fake soffice; empty: none at all
        std::string said;
    };
    const Row rows[] = {
        {"", "No such file"},
        {"exit 1", "ended with status 1"},
        {"sleep 60", "did not answer"},
    };
    for (const Row& row : rows) {
        TemporaryFolder programDir;
        const std::string log = programDir / "started";
        if (!row.script.empty()) {
            std::ofstream(programDir / "soffice") << "#!/bin/sh\necho $$ \"$@\" > '" << log << "'\n"
                                                  << row.script << "\n";
            std::filesystem::permissions(programDir / "soffice", std::filesystem::perms::owner_all);
        }
        UnoEngineOptions options = throwawayOptions("-fake");
        options.programDir = programDir.path();
        options.startTimeout = 700ms;
        UnoSpreadsheetEngine engine(options);
        const auto [number, description] = failure([&] { engine.start(); });
        EXPECT_EQ(number, 429) << row.script;
        EXPECT_NE(description.find(row.said), std::string::npos) << description;
        EXPECT_EQ(engine.officeProcessId(), 0);
        if (row.script.empty())
            continue;
        // Nothing left: the fake's process and its throwaway profile are gone.
        std::istringstream started(readFile(log));
        pid_t pid = 0;
        std::string argument;
        started >> pid;
        std::string profile;
        while (started >> argument)
            if (startsWith(argument, "-env:UserInstallation=file://"))
                profile = argument.substr(std::string("-env:UserInstallation=file://").size());
        EXPECT_FALSE(groupRuns(pid)) << row.script;
        ASSERT_FALSE(profile.empty());
        EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
    }
}

struct TextRow {
    std::int16_t row;
    std::int16_t column;
    std::string text;
};

TEST_F(OfficeTest, ReadsTheDisplayedTexts) {
    const std::vector<TextRow> common = {
        {1, 1, "Texas > Austin"},
        {1, 2, "austin@example.com"},
        {1, 3, "42"},
        {1, 4, "1,234.50"}, // number format applied
        {1, 5, "2,469.00"}, // formula result, formatted
        {2, 1, "California > San Diego"},
        {3, 1, "Z\u00fcrich > K\u00fcsnacht"},
        {3, 2, ""}, // empty cell
        {4, 1, ""}, // past the used range
    };
    const std::vector<TextRow> binary = {
        {1, 6, "#DIV/0!"}, // an error cell reads as shown
        {2, 3, "2024-03-05"}, {2, 4, "12.5%"}, {2, 5, "49"}, {3, 3, "-3.5"},
    };
    for (const std::string fixture : {"book.xls", "book.xlsx", "book.ods"}) {
        const auto sheet = app().open(copy(fixture))->worksheet(1);
        for (const TextRow& cell : common)
            EXPECT_EQ(sheet->cellText(cell.row, cell.column), cell.text)
                << fixture << " " << cell.row << "," << cell.column;
        // What lies to the right of it is empty: the headings are read up to there.
        EXPECT_EQ(sheet->usedColumns(), fixture == "book.ods" ? 5 : 6) << fixture;
        if (fixture == "book.ods")
            continue; // the hand-written ODF fixture holds the common cells only
        for (const TextRow& cell : binary)
            EXPECT_EQ(sheet->cellText(cell.row, cell.column), cell.text)
                << fixture << " " << cell.row << "," << cell.column;
    }
}

TEST_F(OfficeTest, CellsOutsideTheSheetAreErrors) {
    const auto sheet = app().open(copy("book.xls"))->worksheet(1);
    struct Row {
        std::int16_t row;
        std::int16_t column;
    };
    const Row outside[] = {{0, 1}, {1, 0}, {-1, 1}, {1, -5}, {0, 0}, {1, 32767}, {-32768, 1}};
    for (const Row& cell : outside) {
        EXPECT_EQ(failure([&] { sheet->cellText(cell.row, cell.column); }).first, 1004)
            << cell.row << "," << cell.column;
        EXPECT_EQ(failure([&] { sheet->setCellBold(cell.row, cell.column); }).first, 1004);
        EXPECT_EQ(failure([&] { sheet->setCellColour(cell.row, cell.column, kRed); }).first, 1004);
    }
    EXPECT_EQ(sheet->cellText(32767, 1), ""); // the largest row we can name
    EXPECT_EQ(sheet->cellText(1, 1024), "");
}

TEST_F(OfficeTest, SheetsByPosition) {
    const auto book = app().open(copy("book.xlsx"));
    EXPECT_EQ(book->worksheet(1)->cellText(1, 1), "Texas > Austin");
    EXPECT_EQ(book->worksheet(2)->cellText(1, 1), "second sheet");
    for (const std::int16_t position : {0, -1, 3, 32767, -32768}) {
        const auto [number, description] = failure([&] { book->worksheet(position); });
        EXPECT_EQ(number, 9) << position;
        EXPECT_TRUE(startsWith(description, "Subscript out of range")) << description;
    }
}

TEST_F(OfficeTest, MarksAreSavedInTheFilesOwnFormat) {
    struct Row {
        std::string fixture;
        std::string magic;                         // the file's first bytes after saving
        std::vector<std::pair<int, int>> formulas; // values the writer left uncalculated
    };
    const Row rows[] = {
        {"book.xls", "\xD0\xCF\x11\xE0", {{1, 5}, {1, 6}, {2, 5}}},
        {"book.xlsx", "PK", {}},
        {"book.ods", "PK", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture);
        const std::string path = copy(row.fixture);
        const Dump before = dump(path);
        std::vector<std::string> textsBefore;
        {
            const auto book = app().open(path);
            const auto sheet = book->worksheet(1);
            for (std::int16_t r = 1; r <= 3; ++r)
                for (std::int16_t c = 1; c <= 6; ++c)
                    textsBefore.push_back(sheet->cellText(r, c));
            sheet->setCellBold(1, 1);
            sheet->setCellColour(1, 1, kBlue);
            sheet->setCellBold(1, 2);
            sheet->setCellColour(1, 2, kRed);
            sheet->setCellColour(2, 2, kRed); // colour without bold
            book->save();
        }
        EXPECT_TRUE(startsWith(readFile(path), row.magic));
        Dump expected = before;
        expected.at({1, 1}).bold = true;
        expected.at({1, 1}).colour = "0000ff";
        expected.at({1, 2}).bold = true;
        expected.at({1, 2}).colour = "ff0000";
        expected.at({2, 2}).colour = "ff0000";
        Dump after = dump(path);
        for (const auto& cell : row.formulas) {
            expected.erase(cell);
            after.erase(cell);
        }
        EXPECT_EQ(after, expected);
        // Through the office too: every displayed text as it was.
        const auto sheet = app().open(path)->worksheet(1);
        std::size_t index = 0;
        for (std::int16_t r = 1; r <= 3; ++r)
            for (std::int16_t c = 1; c <= 6; ++c)
                EXPECT_EQ(sheet->cellText(r, c), textsBefore[index++]) << r << "," << c;
    }
}

// What the office writes is what a store reads back: whole as written, and
// found incomplete wherever a full disk cuts it.
TEST_F(OfficeTest, EveryCutOfACopyTheOfficeWroteIsFoundIncomplete) {
    const struct {
        const char* fixture;
        uno::WorkbookContainer container;
    } rows[] = {
        {"book.xls", uno::WorkbookContainer::Compound},
        {"book.xlsx", uno::WorkbookContainer::Zip},
        {"book.ods", uno::WorkbookContainer::Zip},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fixture);
        const std::string path = copy(row.fixture);
        {
            const auto book = app().open(path);
            book->worksheet(1)->setCellBold(1, 1);
            book->save();
        }
        EXPECT_EQ(uno::incompleteWorkbook(path, row.container), std::nullopt);
        const std::string whole = readFile(path);
        const std::string cut = folder / "cut";
        for (std::size_t length = 0; length < whole.size(); length += 1 + length / 64) {
            std::ofstream(cut, std::ios::binary | std::ios::trunc)
                .write(whole.data(), static_cast<std::streamsize>(length));
            ASSERT_NE(uno::incompleteWorkbook(cut, row.container), std::nullopt)
                << "cut to " << length << " of " << whole.size() << " bytes";
        }
    }
}

// A row's status goes into its cell as text, never as a formula, and comes back saved.
TEST_F(OfficeTest, StatusTextsAreWrittenAsTextInEachFormat) {
    const std::string status = "=1+1 failed: \"{Town}\" in Zürich";
    for (const char* fixture : {"book.xls", "book.xlsx", "book.ods"}) {
        SCOPED_TRACE(fixture);
        const std::string path = copy(fixture);
        {
            const auto book = app().open(path);
            book->worksheet(1)->setCellText(2, 8, status);
            book->worksheet(1)->setCellText(1, 1, "published");
            book->save();
        }
        const auto sheet = app().open(path)->worksheet(1);
        EXPECT_EQ(sheet->cellText(2, 8), status);
        EXPECT_EQ(sheet->cellText(1, 1), "published");
    }
}

TEST_F(OfficeTest, ASaveKeepsTheFilesPermissionsAndTheDocumentWorksOn) {
    const bool root = geteuid() == 0;
    for (const std::string fixture : {"book.xls", "book.xlsx", "book.ods"}) {
        SCOPED_TRACE(fixture);
        TemporaryFolder place;
        const std::string path = place / fixture;
        std::filesystem::copy_file(office->fixtures / fixture, path);
        chmod(path.c_str(), 0640);
        if (root) {
            ASSERT_EQ(chown(path.c_str(), 1234, 2345), 0);
        }
        const std::string lock = place / lockNameOf(fixture);
        {
            const auto book = app().open(path);
            const std::string lockText = readFile(lock);
            ASSERT_FALSE(lockText.empty());
            const auto sheet = book->worksheet(1);
            sheet->setCellBold(1, 1);
            book->save();
            sheet->setCellColour(2, 1, kBlue);
            book->save();
            struct stat info {};
            ASSERT_EQ(stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0640u);
            if (root) {
                EXPECT_EQ(info.st_uid, 1234u);
                EXPECT_EQ(info.st_gid, 2345u);
            }
            // The office's lock is still the document's, and nothing else was left.
            EXPECT_EQ(readFile(lock), lockText);
            EXPECT_EQ(namesIn(place.path()), (std::set<std::string>{fixture, lockNameOf(fixture)}));
        }
        // Closing lets go of the lock as before.
        EXPECT_EQ(namesIn(place.path()), std::set<std::string>{fixture});
        const Dump after = dump(path);
        EXPECT_TRUE(after.at({1, 1}).bold);
        EXPECT_EQ(after.at({2, 1}).colour, "0000ff");
        const auto sheet = app().open(path)->worksheet(1);
        EXPECT_EQ(sheet->cellText(2, 1), "California > San Diego");
    }
}

TEST_F(OfficeTest, ALockThatADeadOfficeOfOursLeftIsTakenOver) {
    struct Row {
        std::string what;
        std::string user;
        std::string host;
        std::string profileUrl;
        bool opens;
    };
    const std::string user = getpwuid(getuid())->pw_name;
    const std::string host = hostName();
    const std::string deadProfile =
        "file://" + (std::filesystem::temp_directory_path() / "quillmoor-office-Dead01").string();
    const char* home = std::getenv("HOME");
    const Row rows[] = {
        {"a throwaway profile no office runs on", user, host, deadProfile, true},
        {"the same written on another host", user, "elsewhere", deadProfile, false},
        {"the same written under another login", "nobody", host, deadProfile, false},
        {"the user's own profile, which this engine does not use", user, host,
         "file://" + std::string(home ? home : "/root") + "/.config/libreoffice/4", false},
    };
    ASSERT_FALSE(sharedOfficeProfileUrl().empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = copy("book.xls");
        const std::string lock = folder / lockNameOf("book.xls");
        const std::string text =
            "," + row.user + "," + row.host + ",14.12.2026 21:23," + row.profileUrl + ";";
        std::ofstream(lock) << text;
        const auto [number, description] = failure([&] {
            const auto book = app().open(path);
            EXPECT_EQ(book->worksheet(1)->cellText(1, 1), "Texas > Austin");
            // The lock is now the running office's, and goes when the document closes.
            EXPECT_NE(readFile(lock).find(sharedOfficeProfileUrl() + ";"), std::string::npos)
                << readFile(lock);
        });
        if (row.opens) {
            EXPECT_EQ(number, 0) << description;
            EXPECT_FALSE(std::filesystem::exists(lock));
        } else {
            EXPECT_EQ(number, 70) << description;
            EXPECT_EQ(readFile(lock), text); // left as it was
            std::filesystem::remove(lock);
        }
        std::filesystem::remove(path);
    }
}

TEST_F(OfficeTest, UnopenableFilesGiveNumberedErrorsNamingTheFile) {
    struct Row {
        std::string fixture; // copied in under `as`; empty: not created
        std::string as;
        int number;
        std::string said;
    };
    const Row rows[] = {
        {"", "missing.xls", 53, "not found"},
        {"text.xls", "text.xls", 321, "plain text"}, // not opened as CSV
        {"text.xlsx", "text.xlsx", 321, "plain text"},
        {"table.csv", "table.csv", 321, "plain text"},
        {"noise.xls", "noise.xls", 321, "not a workbook"},
        {"noise.xlsx", "noise.xlsx", 321, "not a workbook"},
        {"empty.xls", "empty.xls", 321, "not a workbook"},
        {"letter.odt", "letter.odt", 321, "not a workbook"},
        {"cut.xlsx", "cut.xlsx", 321, "damaged"},
        {"badsheet.xlsx", "badsheet.xlsx", 321, "part 'xl/worksheets/sheet1.xml'"},
        {"badxml.ods", "badxml.ods", 321, "part 'content.xml' is not well-formed XML"},
        {"badxml.xlsx", "badxml.xlsx", 321,
         "part 'xl/worksheets/sheet1.xml' is not well-formed XML"},
    };
    for (const Row& row : rows) {
        const std::string path = row.fixture.empty() ? folder / row.as : copy(row.fixture, row.as);
        const auto [number, description] = failure([&] { app().open(path); });
        EXPECT_EQ(number, row.number) << row.as << ": " << description;
        EXPECT_NE(description.find(row.said), std::string::npos) << description;
        EXPECT_NE(description.find(path), std::string::npos) << description;
    }
    EXPECT_EQ(failure([&] { app().open(""); }).first, 52);
    EXPECT_EQ(failure([&] { app().open(folder.path()); }).first, 75);
    // A failed open leaves nothing loaded: the office holds no lock on any of them.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_FALSE(startsWith(entry.path().filename().string(), ".~lock")) << entry.path();
}

// Each kind protected by the office itself, as users get them: the encrypted
// .ods and .xlsx are refused for their password as the .xls is, not taken
// for damaged archives.
TEST_F(OfficeTest, PasswordProtectedFilesAreRefusedForTheirPassword) {
    struct Row {
        std::string filter;
        std::string as;
    };
    const Row rows[] = {
        {"MS Excel 97", "locked.xls"},
        {"calc8", "locked.ods"},
        {"Calc MS Excel 2007 XML", "locked.xlsx"},
        {"Calc MS Excel 2007 VBA XML", "locked.xlsm"},
    };
    for (const Row& row : rows) {
        const std::string path = folder / row.as;
        storeWithPassword(throwawayOptions("").pipeName, office->fixtures / "book.xls", path,
                          row.filter, "secret");
        const auto [number, description] = failure([&] { app().open(path); });
        EXPECT_EQ(number, 70) << row.as << ": " << description;
        EXPECT_EQ(description, "Permission denied: '" + path + "' is protected by a password.");
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_FALSE(startsWith(entry.path().filename().string(), ".~lock")) << entry.path();
}

TEST_F(OfficeTest, FilesLockedElsewhereAreRefused) {
    struct Row {
        std::string lock; // the lock file's one line
        std::string said;
    };
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const Row rows[] = {
        {"Ann Other,ann,otherhost,14.12.2024 10:00,file:///home/ann/.config/libreoffice/4;",
         "locked for editing by Ann Other"},
        // Our own user on this host: the office takes it for a session of ours elsewhere.
        {"," + std::string(getpwuid(getuid())->pw_name) + "," + host +
             ",14.12.2024 10:00,file:///nowhere/4;",
         "locked for editing by you"},
    };
    for (const Row& row : rows) {
        const std::string path = copy("book.xls");
        const std::string lock = folder / ".~lock.book.xls#";
        std::ofstream(lock) << row.lock;
        const auto [number, description] = failure([&] { app().open(path); });
        EXPECT_EQ(number, 70) << description;
        EXPECT_NE(description.find(row.said), std::string::npos) << description;
        EXPECT_EQ(readFile(lock), row.lock); // someone else's lock is left as it was
        // Once that lock is gone the file opens.
        std::filesystem::remove(lock);
        EXPECT_EQ(app().open(path)->worksheet(1)->cellText(1, 1), "Texas > Austin");
        std::filesystem::remove(path);
    }
}

TEST_F(OfficeTest, LockedCellsOfAProtectedSheetAreNotMarkedSilently) {
    const std::string path = copy("protected.xlsx");
    {
        const auto book = app().open(path);
        const auto sheet = book->worksheet(1);
        EXPECT_EQ(sheet->cellText(1, 1), "Texas > Austin");
        for (const auto& mark : std::vector<std::function<void()>>{
                 [&] { sheet->setCellBold(1, 1); }, [&] { sheet->setCellColour(1, 1, kBlue); },
                 [&] { sheet->setCellText(1, 1, "published"); }}) {
            const auto [number, description] = failure(mark);
            EXPECT_EQ(number, 1004) << description;
            EXPECT_NE(description.find("protected sheet"), std::string::npos) << description;
        }
        sheet->setCellBold(1, 2); // left unlocked by the author
        sheet->setCellColour(1, 2, kRed);
        EXPECT_EQ(book->worksheet(2)->cellText(1, 1), "second sheet");
        book->worksheet(2)->setCellBold(1, 1); // that sheet is not protected
        book->save();
    }
    const Dump after = dump(path);
    EXPECT_EQ(after.at({1, 1}), (CellDump{false, "auto", "\"Texas > Austin\""}));
    EXPECT_EQ(after.at({1, 2}), (CellDump{true, "ff0000", "\"austin@example.com\""}));
}

TEST_F(OfficeTest, ColourNumbersOutsideTheRangeChangeNothing) {
    const std::string path = copy("book.xlsx");
    const Dump before = dump(path);
    {
        const auto book = app().open(path);
        const auto sheet = book->worksheet(1);
        for (const std::int32_t colour : {-1, 0x1000000, INT32_MIN}) {
            const auto [number, description] = failure([&] { sheet->setCellColour(1, 1, colour); });
            EXPECT_EQ(number, 5) << colour;
            EXPECT_NE(description.find(std::to_string(colour)), std::string::npos);
        }
        book->save();
    }
    EXPECT_EQ(dump(path), before);
}

TEST_F(OfficeTest, SavingWhereItCannotWriteFailsAndKeepsTheFile) {
    struct Row {
        std::string fixture;
        bool lockFolder; // the folder instead of the file
        std::string said;
    };
    const Row rows[] = {
        {"book.xls", false, "the file is read-only"},
        {"book.xlsx", false, "the file is read-only"},
        {"book.xls", true, "its folder is read-only"},
        {"book.ods", true, "its folder is read-only"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture + (row.lockFolder ? " in a read-only folder" : ""));
        TemporaryFolder place;
        const std::string path = place / row.fixture;
        std::filesystem::copy_file(office->fixtures / row.fixture, path);
        const std::string original = readFile(path);
        const std::string locked = row.lockFolder ? place.path().string() : path;
        const auto book = app().open(path);
        if (!setImmutable(locked, true))
            GTEST_SKIP() << "chattr +i does not work here";
        book->worksheet(1)->setCellBold(1, 1);
        const auto [number, description] = failure([&] { book->save(); });
        setImmutable(locked, false);
        EXPECT_EQ(number, 70) << description;
        EXPECT_NE(description.find(row.said), std::string::npos) << description;
        EXPECT_NE(description.find(path), std::string::npos) << description;
        EXPECT_EQ(readFile(path), original);
        // No temporary copy left beside it.
        EXPECT_EQ(namesIn(place.path()),
                  (std::set<std::string>{row.fixture, lockNameOf(row.fixture)}));
    }
}

TEST_F(OfficeTest, AReadOnlyFileOpensButDoesNotSave) {
    const std::string path = copy("book.xls");
    if (!setImmutable(path, true))
        GTEST_SKIP() << "chattr +i does not work here";
    const auto [number, description] = failure([&] {
        const auto book = app().open(path);
        EXPECT_EQ(book->worksheet(1)->cellText(1, 1), "Texas > Austin");
        book->worksheet(1)->setCellBold(1, 1);
        book->save();
    });
    setImmutable(path, false);
    EXPECT_EQ(number, 70) << description;
    EXPECT_NE(description.find("read-only"), std::string::npos) << description;
}

// Another program's save, or a move, since the office loaded it: storing our
// copy would undo that program's work without a word.
TEST_F(OfficeTest, AWorkbookChangedOnDiskMeanwhileIsNotOverwritten) {
    const struct {
        const char* what;
        std::function<void(const std::string& path)> change;
        const char* said;
        bool remains;
    } rows[] = {
        {"saved by another program",
         [](const std::string& path) {
             std::filesystem::copy_file(office->fixtures / "large.xls", path,
                                        std::filesystem::copy_options::overwrite_existing);
         },
         "was changed by another program", true},
        {"moved away",
         [](const std::string& path) { std::filesystem::rename(path, path + ".moved"); },
         "was removed or moved away", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TemporaryFolder place;
        const std::string path = place / "book.xls";
        std::filesystem::copy_file(office->fixtures / "book.xls", path);
        const auto book = app().open(path);
        book->worksheet(1)->setCellBold(1, 1);
        book->save(); // our own store is no change by another program
        row.change(path);
        const std::string theirs = row.remains ? readFile(path) : "";
        book->worksheet(1)->setCellBold(2, 1);
        const auto [number, description] = failure([&] { book->save(); });
        EXPECT_EQ(number, 75) << description;
        EXPECT_NE(description.find(row.said), std::string::npos) << description;
        EXPECT_EQ(std::filesystem::exists(path), row.remains);
        if (row.remains) {
            EXPECT_EQ(readFile(path), theirs);
        }
    }
}

TEST_F(OfficeTest, SavingIntoAFolderThatWentAwayFails) {
    TemporaryFolder place;
    std::filesystem::create_directory(place / "sub");
    const std::string path = place / "sub/book.xlsx";
    std::filesystem::copy_file(office->fixtures / "book.xlsx", path);
    const auto book = app().open(path);
    std::filesystem::remove_all(place / "sub");
    const auto [number, description] = failure([&] { book->save(); });
    EXPECT_EQ(number, 75) << description;
    EXPECT_NE(description.find(path), std::string::npos) << description;
    EXPECT_NE(description.find("folder no longer exists"), std::string::npos) << description;
}

TEST_F(OfficeTest, FileNamesWithUnusualCharacters) {
    for (const std::string name :
         {"my book #1.xls", "50% off.xlsx", "\u00e4\u00f6\u00fc \u4e2d.ods", "semi;colon,comma.xls",
          " leading blank.xls", "O'Brien's book.xlsx"}) {
        const std::string extension = name.substr(name.rfind('.'));
        const std::string path = copy("book" + extension, name);
        const auto book = app().open(path);
        EXPECT_EQ(book->worksheet(1)->cellText(1, 1), "Texas > Austin") << name;
        book->worksheet(1)->setCellBold(1, 1);
        book->save();
        EXPECT_TRUE(dump(path).at({1, 1}).bold) << name;
    }
}

// The office's socket files in /tmp (they do not follow TMPDIR).
std::set<std::string> officeSockets() {
    std::set<std::string> sockets;
    const std::string prefix = "OSL_PIPE_" + std::to_string(getuid()) + "_";
    for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
        if (startsWith(entry.path().filename().string(), prefix))
            sockets.insert(entry.path().string());
    return sockets;
}

// Removes the sockets of `path` that nobody listens on any more: an office
// that is killed cannot remove its own.
void removeDeadSockets(const std::set<std::string>& paths) {
    for (const std::string& path : paths) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            continue;
        std::copy(path.begin(), path.end(), address.sun_path);
        const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool dead =
            connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
            errno == ECONNREFUSED;
        close(probe);
        if (dead)
            std::filesystem::remove(path);
    }
}

// Kills its own office (a second one, on its own pipe) under an open workbook.
TEST(OfficeLifetime, AnOfficeThatDiesGivesErrorsNotCrashes) {
    TemporaryFolder folder;
    const std::string path = folder / "book.xls";
    std::filesystem::copy_file(office->fixtures / "book.xls", path);
    std::shared_ptr<Worksheet> sheet;
    std::shared_ptr<Workbook> book;
    const std::set<std::string> socketsBefore = officeSockets();
    {
        UnoSpreadsheetEngine engine(throwawayOptions("-doomed"));
        book = engine.start()->open(path);
        sheet = book->worksheet(1);
        const pid_t pid = engine.officeProcessId();
        ASSERT_GT(pid, 0);
        kill(-pid, SIGKILL);
        for (int wait = 0; wait < 500 && groupRuns(pid); ++wait)
            std::this_thread::sleep_for(10ms);
        ASSERT_FALSE(groupRuns(pid));
        const auto [number, description] = failure([&] { sheet->cellText(1, 1); });
        EXPECT_EQ(number, 462) << description;
        EXPECT_EQ(failure([&] { book->save(); }).first, 462);
        EXPECT_EQ(failure([&] { engine.attachRunning(); }).first, 429);
        // As the program does next time: a new office, the same file opened
        // again while the dead workbook is still held.
        const auto reopened = engine.start()->open(path);
        EXPECT_NE(reopened, book);
        EXPECT_EQ(reopened->worksheet(1)->cellText(1, 1), "Texas > Austin");
        EXPECT_NE(engine.officeProcessId(), pid);
    }
    // The engine is gone too: what it handed out still fails cleanly.
    EXPECT_EQ(failure([&] { sheet->setCellBold(1, 1); }).first, 462);
    EXPECT_EQ(failure([&] { book->worksheet(1); }).first, 462);
    std::set<std::string> left;
    std::ranges::set_difference(officeSockets(), socketsBefore, std::inserter(left, left.end()));
    removeDeadSockets(left);
}

// Stops its own office (SIGSTOP) under an open workbook: calls end at their
// deadline with 462, the office is killed, and the next start is a fresh one.
TEST(OfficeLifetime, AnOfficeThatStopsAnsweringIsEndedAtTheDeadline) {
    TemporaryFolder folder;
    const std::string path = folder / "book.xls";
    std::filesystem::copy_file(office->fixtures / "book.xls", path);
    UnoEngineOptions options = throwawayOptions("-stopped");
    options.quickCallLimit = 2s;
    options.lengthyCallLimit = 4s;
    UnoSpreadsheetEngine engine(options);
    const auto book = engine.start()->open(path);
    const auto sheet = book->worksheet(1);
    const pid_t pid = engine.officeProcessId();
    ASSERT_GT(pid, 0);
    kill(-pid, SIGSTOP);
    const auto before = std::chrono::steady_clock::now();
    const auto [number, description] = failure([&] { sheet->cellText(1, 1); });
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(number, 462);
    EXPECT_TRUE(description.ends_with(
        "is no longer open: The spreadsheet application did not answer within 2 s and is no "
        "longer used."))
        << description;
    EXPECT_GE(waited, 2s);
    EXPECT_LT(waited, 8s);
    for (int wait = 0; wait < 500 && groupRuns(pid); ++wait)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(groupRuns(pid));
    // Later calls fail at once.
    const auto again = std::chrono::steady_clock::now();
    EXPECT_EQ(failure([&] { book->save(); }).first, 462);
    EXPECT_LT(std::chrono::steady_clock::now() - again, 1s);
    const auto reopened = engine.start()->open(path);
    EXPECT_EQ(reopened->worksheet(1)->cellText(1, 1), "Texas > Austin");
    EXPECT_NE(engine.officeProcessId(), pid);
}

// A load our office cannot finish in time: the office is killed at the
// deadline, and the lock it had written on the workbook goes with it.
TEST(OfficeLifetime, ALoadEndedByTheDeadlineLeavesNoLock) {
    TemporaryFolder folder;
    const std::string path = folder / "slow.ods";
    std::filesystem::copy_file(office->fixtures / "slow.ods", path);
    const std::string lock = folder / lockNameOf("slow.ods");
    UnoEngineOptions options = throwawayOptions("-slow");
    options.lengthyCallLimit = 1s;
    UnoSpreadsheetEngine engine(options);
    const auto application = engine.start();
    std::atomic<bool> loading{true};
    std::atomic<bool> lockSeen{false};
    std::thread watch([&] {
        while (loading && !lockSeen) {
            lockSeen = std::filesystem::exists(lock);
            std::this_thread::sleep_for(2ms);
        }
    });
    const auto [number, description] = failure([&] { application->open(path); });
    loading = false;
    watch.join();
    EXPECT_EQ(number, 462) << description;
    // Else the test proves nothing: the office never wrote its lock.
    EXPECT_TRUE(lockSeen);
    EXPECT_FALSE(std::filesystem::exists(lock));
}

constexpr const char* kSaveLoop = "--save-loop";

// The program as far as saving goes, run as a child of the cases: its own
// office on `pipe`, the workbook at `path` marked and saved over and over, a
// line on standard output for the office and for each save.
int saveInALoop(const std::string& pipe, const std::string& path) {
    try {
        UnoEngineOptions options = throwawayOptions("");
        options.pipeName = pipe;
        UnoSpreadsheetEngine engine(options);
        const auto book = engine.start()->open(path);
        std::printf("office %d\n", engine.officeProcessId());
        std::fflush(stdout);
        const auto sheet = book->worksheet(1);
        for (std::int16_t round = 0;; round = static_cast<std::int16_t>((round + 1) % 1000)) {
            sheet->setCellColour(1, 1, round % 2 ? kRed : kBlue);
            sheet->setCellBold(static_cast<std::int16_t>(2 + round % 2), 1);
            book->save();
            std::printf("saved\n");
            std::fflush(stdout);
        }
    } catch (const AutomationError& error) {
        std::printf("error %d: %s\n", error.number(), error.description().c_str());
        std::fflush(stdout);
        return 1;
    }
}

// A saveInALoop child, killed with SIGKILL at the latest when this goes.
class SavingProgram {
public:
    SavingProgram(const std::string& pipe, const std::string& path) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        std::vector<std::string> words{"/proc/self/exe", kSaveLoop, pipe, path};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const int result = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        output_ = ends[0];
        if (result != 0)
            pid_ = 0;
    }
    ~SavingProgram() {
        kill();
        close(output_);
    }
    SavingProgram(const SavingProgram&) = delete;
    SavingProgram& operator=(const SavingProgram&) = delete;

    // The next line it wrote; empty when none came within `limit`.
    std::string line(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{output_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return "";
            char chunk[256];
            const ssize_t got = read(output_, chunk, sizeof chunk);
            if (got <= 0)
                return "";
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    void kill() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    int output_ = -1;
    std::string buffer_;
};

// Tells when a file in a folder is written to.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) : watch_(inotify_init1(IN_CLOEXEC)) {
        inotify_add_watch(watch_, folder.c_str(), IN_MODIFY);
    }
    ~FolderWatch() { close(watch_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // True once something was written there, false when nothing was within `limit`.
    bool waitForWrite(std::chrono::milliseconds limit) {
        pollfd ready{watch_, POLLIN, 0};
        return poll(&ready, 1, static_cast<int>(limit.count())) > 0;
    }

private:
    int watch_;
};

// A power cut, in effect: the program and its office are killed while saving
// a workbook large enough to take a while to write, a few times over: at a
// random moment, or as soon as the office writes into the workbook's folder.
// Each time the file on disk is a whole workbook, and the next office takes
// over the lock the dead one left.
TEST(OfficeCrash, AKilledProgramLeavesAWholeWorkbookAndItsLockIsTakenOver) {
    TemporaryFolder folder;
    const std::string path = folder / "large.xls";
    const std::string lock = folder / lockNameOf("large.xls");
    std::filesystem::copy_file(office->fixtures / "large.xls", path);
    const std::set<std::string> socketsBefore = officeSockets();
    std::mt19937 random(std::random_device{}());
    for (int round = 1; round <= 4; ++round) {
        const bool atFirstWrite = round % 2 == 0;
        const int delayMs = std::uniform_int_distribution<int>(0, 500)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed " +
                     (atFirstWrite ? "at the first write"
                                   : std::to_string(delayMs) + " ms after the first save"));
        // From the second round on, the lock of a killed office is in the way.
        EXPECT_EQ(std::filesystem::exists(lock), round > 1);
        SavingProgram program(
            "quillmoor-test-" + std::to_string(getpid()) + "-saver" + std::to_string(round), path);
        const std::string started = program.line(60s);
        ASSERT_TRUE(startsWith(started, "office ")) << started;
        const pid_t officePid = std::stoi(started.substr(7));
        const std::string saved = program.line(60s);
        ASSERT_EQ(saved, "saved");
        // That office holds the lock while it lives: another office is refused.
        EXPECT_EQ(failure([&] { office->application->open(path); }).first, 70);
        if (atFirstWrite) {
            FolderWatch watch(folder.path());
            EXPECT_TRUE(watch.waitForWrite(30s));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        }
        kill(-officePid, SIGKILL);
        program.kill();
        for (int wait = 0; wait < 250 && groupRuns(officePid); ++wait)
            std::this_thread::sleep_for(20ms);
        ASSERT_FALSE(groupRuns(officePid));

        // Whole: an independent reader parses it, and the office loads a copy of it.
        const Dump cells = dump(path);
        ASSERT_TRUE(cells.count({1, 1}));
        EXPECT_EQ(cells.at({1, 1}).value, "\"Texas > Austin\"");
        const std::string copied = folder / ("copy" + std::to_string(round) + ".xls");
        std::filesystem::copy_file(path, copied);
        EXPECT_EQ(office->application->open(copied)->worksheet(1)->cellText(1, 1),
                  "Texas > Austin");
        std::filesystem::remove(copied);
    }
    // Another engine's office takes the last dead office's lock over too.
    {
        const auto book = office->application->open(path);
        EXPECT_EQ(book->worksheet(1)->cellText(2, 1), "California > San Diego");
        EXPECT_NE(readFile(lock).find(sharedOfficeProfileUrl() + ";"), std::string::npos);
    }
    std::set<std::string> left;
    std::ranges::set_difference(officeSockets(), socketsBefore, std::inserter(left, left.end()));
    removeDeadSockets(left);
}

} // namespace

// Process groups of offices listening on pipes of the run with process id
// `run` (every pipe name of a run starts with its own prefix).
std::vector<pid_t> officesOfRun(pid_t run) {
    const std::string pipe = "pipe,name=quillmoor-test-" + std::to_string(run);
    std::vector<pid_t> groups;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string commandLine = readFile(entry.path() / "cmdline");
        std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
        if (commandLine.find(pipe + ";") == std::string::npos &&
            commandLine.find(pipe + "-") == std::string::npos)
            continue;
        const pid_t group = getpgid(std::atoi(entry.path().filename().c_str()));
        if (group > 0 && groupRuns(group) &&
            std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }
    return groups;
}

// The cases run in a child process with TMPDIR pointing into a folder of the
// run's own, where throwaway profiles and test files go. Should the cases die
// (a crash skips the engines' destructors), the parent still ends every office
// of the run and removes that folder, so nothing outlives the run.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == kSaveLoop)
        return saveInALoop(argv[2], argv[3]);
    std::string runFolder =
        (std::filesystem::temp_directory_path() / "quillmoor-uno-tests-XXXXXX").string();
    if (!mkdtemp(runFolder.data()))
        return 1;
    setenv("TMPDIR", runFolder.c_str(), 1);
    const pid_t cases = fork();
    if (cases == 0) {
        ::testing::InitGoogleTest(&argc, argv);
        office = new Office; // gtest owns and deletes it
        ::testing::AddGlobalTestEnvironment(office);
        std::exit(RUN_ALL_TESTS());
    }
    int status = 0;
    while (waitpid(cases, &status, 0) < 0 && errno == EINTR) {
    }
    for (const pid_t group : officesOfRun(cases)) {
        std::cerr << "ending office process group " << group << " left by the cases\n";
        kill(-group, SIGKILL);
        for (int wait = 0; wait < 250 && groupRuns(group); ++wait)
            std::this_thread::sleep_for(20ms);
    }
    std::error_code ignored;
    std::filesystem::remove_all(runFolder, ignored);
    if (WIFSIGNALED(status)) {
        std::cerr << "the cases died of signal " << WTERMSIG(status) << "\n";
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
