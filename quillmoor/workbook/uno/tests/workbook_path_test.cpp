/*
 * Checks how workbook names are resolved, how failed saves are explained and how an incomplete
 * office folder is noticed, using real files in a temporary folder. The fixture builds its files
 * afresh for each test. Errors are compared by number and by a fragment of their text, so the rest
 * of the wording can change freely.
 */
#include "spreadsheet.h"
#include "test_files.h"
#include "workbook_path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using automation::AutomationError;
using quillmoor::uno::resolveWorkbookPath;
using quillmoor::uno::testing::setImmutable;
using quillmoor::uno::testing::TemporaryFolder;

struct PathFixture : ::testing::Test {
    PathFixture() {
        std::ofstream(folder / "book.xls") << "x";
        std::filesystem::create_symlink(folder / "book.xls", folder / "link.xls");
        // The target gone.xls is never created; a symbolic link can be made without one, and this
        // one leads nowhere.
        std::filesystem::create_symlink(folder / "gone.xls", folder / "dangling.xls");
        std::filesystem::create_directory(folder / "sub");
        // Opening a FIFO for reading normally blocks until a writer comes, so this entry has to be
        // refused by its type.
        mkfifo((folder / "fifo.xls").c_str(), 0600);
    }
    TemporaryFolder folder;
};

TEST_F(PathFixture, BadNamesGiveNumberedErrorsNamingTheFile) {
    struct Row {
        std::string path;
        int number;
        std::string said;
    };
    // The explicit length 9 keeps the bytes after the NUL, where a plain literal would end at
    // "bo". The 5000 characters exceed Linux's path limit of 4096 bytes.
    const Row rows[] = {
        {"", 52, "no workbook file was given"},
        {std::string("bo\0ok.xls", 9), 52, "'bo?ok.xls' holds a NUL"},
        {std::string(5000, 'a'), 52, "too long"},
        {folder / "missing.xls", 53, folder / "missing.xls"},
        {folder / "nofolder/book.xls", 53, "not found"},
        {folder / "book.xls/inner.xls", 53, "inner.xls"}, // a file used as a folder
        {folder / "dangling.xls", 53, "dangling.xls"},
        {folder / "sub", 75, "is a folder"},
        {folder / "sub/", 75, "is a folder"},
        {folder / "fifo.xls", 75, "not a plain file"},
        {"/dev/null", 75, "'/dev/null'"},
    };
    for (const Row& row : rows) {
        try {
            resolveWorkbookPath(row.path);
            // Reached only when nothing was thrown. ADD_FAILURE records the failure without
            // leaving the loop, so later rows are still tried.
            ADD_FAILURE() << row.path << " was accepted";
        } catch (const AutomationError& error) {
            EXPECT_EQ(error.number(), row.number) << row.path;
            EXPECT_NE(error.description().find(row.said), std::string::npos) << error.description();
        }
    }
}

TEST_F(PathFixture, NamesOfOneFileResolveAlike) {
    // The expected name is canonical too, because the temporary folder may itself lie behind a
    // symbolic link.
    const std::string real = std::filesystem::canonical(folder / "book.xls");
    const std::string cwd = std::filesystem::current_path();
    // The working directory belongs to the whole process, so both relative names are resolved
    // first and it is put back before anything is compared.
    std::filesystem::current_path(folder.path());
    const std::string relative = resolveWorkbookPath("book.xls");
    const std::string dotted = resolveWorkbookPath("./sub/../book.xls");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(relative, real);
    EXPECT_EQ(dotted, real);
    EXPECT_EQ(resolveWorkbookPath(folder / "link.xls"), real);
    EXPECT_EQ(resolveWorkbookPath(folder / "book.xls"), real);
}

TEST_F(PathFixture, SaveFailuresSayWhatStoodInTheWay) {
    struct Row {
        std::string path;
        std::string immutable; // made unwritable for the case; empty: nothing
        int number;
        std::string said;
    };
    // The immutable flag stops even root, which permission bits do not. In the second row nothing
    // stands in the way, so the message falls back to the office's own code.
    const Row rows[] = {
        {folder / "gone/book.xls", "", 75, "its folder no longer exists"},
        {folder / "book.xls", "", 75, "(the office reports: 0xc10)"},
        {folder / "book.xls", folder / "book.xls", 70, "the file is read-only"},
        {folder / "sub/new.xls", folder / "sub", 70, "its folder is read-only"},
    };
    for (const Row& row : rows) {
        if (!row.immutable.empty() && !setImmutable(row.immutable, true)) {
            std::cout << "chattr +i does not work here: skipping " << row.path << "\n";
            continue;
        }
        const AutomationError error = quillmoor::uno::saveFailure(row.path, "0xc10");
        // The flag has to stay on while saveFailure looks at the file, and come off afterwards
        // because an immutable entry cannot be deleted.
        if (!row.immutable.empty())
            setImmutable(row.immutable, false);
        EXPECT_EQ(error.number(), row.number) << row.path;
        // Equal positions mean that the first quote in the message opens the path itself, not some
        // other name.
        EXPECT_EQ(error.description().find("'" + row.path + "'"), error.description().find("'"))
            << error.description();
        EXPECT_NE(error.description().find(row.said), std::string::npos) << error.description();
    }
}

TEST(OfficeFiles, AFolderWithoutTheOfficeIsToldByTheMissingFile) {
    TemporaryFolder folder;
    // One missing file is named at a time: fundamentalrc first, then types/offapi.rdb once the two
    // files below exist.
    EXPECT_EQ(quillmoor::uno::missingOfficeFiles(folder.path()), folder / "fundamentalrc");
    std::ofstream(folder / "fundamentalrc") << "[Bootstrap]\n";
    std::ofstream(folder / "types.rdb") << "";
    EXPECT_EQ(quillmoor::uno::missingOfficeFiles(folder.path()), folder / "types/offapi.rdb");
    EXPECT_EQ(quillmoor::uno::missingOfficeFiles(QUILL_OFFICE_PROGRAM_DIR), std::nullopt);
}

} // namespace
