/*
 * Checks that incompleteWorkbook accepts whole workbook files, reporting nothing, and gives a
 * reason for damaged ones. Sample files are made once and shared; each test reads them into
 * memory, then writes altered bytes to a scratch folder of its own, so the shared samples stay
 * unchanged.
 */
#include "test_files.h"
#include "whole_workbook.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using quillmoor::uno::incompleteWorkbook;
using quillmoor::uno::WorkbookContainer;
using quillmoor::uno::testing::readFile;
using quillmoor::uno::testing::runFixtures;
using quillmoor::uno::testing::shellWord;
using quillmoor::uno::testing::TemporaryFolder;

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// caller goes on. Opening truncates, so a shorter cut leaves no tail of a longer one.
void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Fixtures {
    // Members are built before the constructor body runs, so the folder's path is ready here.
    Fixtures() { runFixtures("make " + shellWord(folder.path())); }
    TemporaryFolder folder;
};

const Fixtures& fixtures() {
    // Made on the first call and kept until the program exits, so the fixture script runs once for
    // both tests.
    static const Fixtures made;
    return made;
}

// A store that ran out of room ends anywhere: every cut must be found.
TEST(WholeWorkbook, AWholeFileIsWholeAndEveryCutOfItIsNot) {
    const struct {
        const char* file;
        WorkbookContainer container;
    } rows[] = {
        {"book.xls", WorkbookContainer::Compound},
        {"large.xls", WorkbookContainer::Compound},
        {"book.xlsx", WorkbookContainer::Zip},
        {"book.ods", WorkbookContainer::Zip},
    };
    TemporaryFolder folder;
    const std::string cut = folder / "cut";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = fixtures().folder / row.file;
        EXPECT_EQ(incompleteWorkbook(path, row.container), std::nullopt);
        const std::string whole = readFile(path);
        // Every length near the start and the end, and a few hundred between.
        const std::size_t stride = std::max<std::size_t>(1, whole.size() / 300);
        for (std::size_t length = 0; length < whole.size(); ++length) {
            // For 30000 bytes the stride is 100: lengths 0 to 600 and 29400 to 29999 are all
            // tried, and between them only multiples of 100. Adding 600 to the length, not taking
            // it from the size, keeps small files from wrapping below zero.
            if (length > 600 && length + 600 < whole.size() && length % stride != 0)
                continue;
            writeBytes(cut, std::string_view(whole).substr(0, length));
            ASSERT_NE(incompleteWorkbook(cut, row.container), std::nullopt)
                << "cut to " << length << " of " << whole.size() << " bytes";
        }
    }
}

TEST(WholeWorkbook, SaysWhatIsWrong) {
    TemporaryFolder folder;
    const std::string xls = readFile(fixtures().folder / "book.xls");
    const std::string xlsx = readFile(fixtures().folder / "book.xlsx");
    const std::string fods = "<?xml version=\"1.0\"?>\n<office:document xmlns:office=\"urn:x\">"
                             "<office:body/></office:document>\n";
    std::string noWorkbookStream = xls;
    // The stream's name in the directory: "Workbook" in UTF-16 becomes "Wxrkbook".
    const std::string name("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    // The explicit count of 16 keeps the zero bytes, which would otherwise end the string after
    // "W".
    const std::size_t at = noWorkbookStream.find(name);
    ASSERT_NE(at, std::string::npos);
    // Each letter takes two bytes, so offset 2 is the first "o"; the length stays the same.
    noWorkbookStream[at + 2] = 'x';
    const struct {
        std::string bytes;
        WorkbookContainer container;
        std::optional<std::string> said;
    } rows[] = {
        {"", WorkbookContainer::Zip, "it is empty"},
        {xls, WorkbookContainer::Zip, "it is not a zip archive"},
        {xlsx, WorkbookContainer::Compound, "it is not a compound document"},
        {xls.substr(0, 512), WorkbookContainer::Compound, "its directory of streams is cut short"},
        {noWorkbookStream, WorkbookContainer::Compound, "it holds no workbook stream"},
        {xlsx.substr(0, xlsx.size() - 30), WorkbookContainer::Zip,
         "the archive's table of contents is missing (the file is cut short)"},
        {fods, WorkbookContainer::Xml, std::nullopt},
        {fods.substr(0, fods.size() - 12), WorkbookContainer::Xml,
         "it is not well-formed XML (line 2: unclosed token)"},
    };
    const std::string path = folder / "copy";
    for (const auto& row : rows) {
        writeBytes(path, row.bytes);
        EXPECT_EQ(incompleteWorkbook(path, row.container), row.said)
            << row.bytes.size() << " bytes";
    }
    // Nothing writes this path, so a file that can't be opened is told apart from an empty one.
    EXPECT_EQ(incompleteWorkbook(folder / "absent", WorkbookContainer::Zip),
              "it cannot be read back");
}

} // namespace
