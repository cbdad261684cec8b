#include "test_files.h"
#include "zip_check.h"

#include <gtest/gtest.h>

namespace quillmoor::uno {

void PrintTo(const ArchiveCheck& check, std::ostream* out) {
    *out << "{damage " << check.damage.value_or("none") << ", password " << check.passwordProtected
         << "}";
}

} // namespace quillmoor::uno

namespace {

using quillmoor::uno::ArchiveCheck;
using quillmoor::uno::checkWorkbookArchive;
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
        EXPECT_EQ(checkWorkbookArchive(folder / row.file), (ArchiveCheck{row.damage, false}))
            << row.file;
}

TEST(ZipCheck, TellsPasswordProtectedWorkbooksFromDamagedOnes) {
    TemporaryFolder folder;
    runFixtures("zips " + shellWord(folder.path()));
    const ArchiveCheck intact;
    const ArchiveCheck locked{std::nullopt, true};
    const struct {
        const char* file;
        ArchiveCheck found;
    } rows[] = {
        {"plain.ods", intact},
        // The manifest lists the parts that hold noise, and comes last.
        {"encrypted.ods", locked},
        {"encrypted-prefix.ods", locked}, // another prefix for the manifest's namespace
        {"encrypted-meta.ods", intact},   // the content itself is plain
        {"encrypted-flipped.ods", {"part 'content.xml' does not match its checksum"}},
        {"unlisted.ods", {"part 'content.xml' is not well-formed XML (line 1: syntax error)"}},
        // Compound documents named .xlsx: only the encrypted package is locked.
        {"encrypted.xlsx", locked}, // its directory's chain jumps back
        {"info-only.xlsx", intact},
        {"workbook.xlsx", intact}, // an .xls by another name, left to the office
        {"looped.xlsx", intact},
        {"cut-encrypted.xlsx", intact}, // its directory is beyond the end
    };
    for (const auto& row : rows)
        EXPECT_EQ(checkWorkbookArchive(folder / row.file), row.found) << row.file;
}

} // namespace
