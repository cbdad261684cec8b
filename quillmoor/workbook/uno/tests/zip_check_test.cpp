#include "test_files.h"
#include "zip_check.h"

#include <gtest/gtest.h>

namespace {

using quillmoor::uno::findZipDamage;
using quillmoor::uno::testing::runFixtures;
using quillmoor::uno::testing::shellWord;
using quillmoor::uno::testing::TemporaryFolder;

TEST(ZipCheck, FindsDamageThatWouldLoadAsAnEmptyWorkbook) {
    TemporaryFolder folder;
    runFixtures("zips " + shellWord(folder.path()));
    struct Row {
        const char* file;
        std::optional<std::string> damage;
    };
    const Row rows[] = {
        {"intact.zip", std::nullopt},
        {"streamed.zip", std::nullopt},  // sizes only in the directory
        {"not-a-zip.xls", std::nullopt}, // left to the office
        {"missing.zip", std::nullopt},
        {"stored-flipped.zip", "part 'mimetype' does not match its checksum"},
        {"deflated-flipped.zip", "part 'content.xml' cannot be unpacked"},
        {"wrong-crc.zip", "part 'empty.xml' does not match its checksum"},
        {"cut.zip", "the archive's table of contents is missing (the file is cut short)"},
        {"no-directory.zip", "the archive's table of contents is missing (the file is cut short)"},
        {"broken-xml.zip", "part 'xl/worksheets/sheet1.xml' is not well-formed XML (line 12: "
                           "no element found)"},
        {"broken-rels.zip", "part '_rels/.rels' is not well-formed XML (line 1: mismatched tag)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(findZipDamage(folder / row.file), row.damage) << row.file;
}

} // namespace
