/*
 * Exercises DurableRecordFile on real files: appended lines must be on disk, whole and in order,
 * when the path is opened again. Each test gets its own temporary folder from the fixture and
 * compares the raw bytes or what readLines returns. Torn, overlong and missing files are covered
 * too.
 */
#include "durable_record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using quillmoor::DurableRecordFile;
using quillmoor::RecordError;

struct RecordFileFixture : ::testing::Test {
    RecordFileFixture() {
        // The process id and the test name keep test runs that overlap in time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() /
                 ("quillmoor-record-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    ~RecordFileFixture() override { std::filesystem::remove_all(folder); }

    std::string content(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path folder;
};

TEST_F(RecordFileFixture, AppendsWholeLinesAndReadsThemBack) {
    const std::string path = folder / "ads.xls.quillmoor.jsonl";
    {
        // The inner block destroys this object before the path is opened again, so the second one
        // has to add to what is on disk.
        DurableRecordFile file(path);
        file.append("{\"row\":1}");
        file.append("{\"row\":2}");
    }
    DurableRecordFile again(path);
    again.append("{\"row\":3}");
    EXPECT_EQ(content(path), "{\"row\":1}\n{\"row\":2}\n{\"row\":3}\n");
    EXPECT_EQ(again.readLines(),
              (std::vector<std::string>{"{\"row\":1}", "{\"row\":2}", "{\"row\":3}"}));
}

TEST_F(RecordFileFixture, ALineTornByASuddenStopIsClosedBeforeTheNext) {
    const std::string path = folder / "record.jsonl";
    // No newline ends this text, so append must write one first; otherwise row 3 would run on from
    // the torn row 2.
    std::ofstream(path) << "{\"row\":1}\n{\"row\":2,\"ci";
    DurableRecordFile file(path);
    file.append("{\"row\":3}");
    EXPECT_EQ(file.readLines(),
              (std::vector<std::string>{"{\"row\":1}", "{\"row\":2,\"ci", "{\"row\":3}"}));
}

TEST_F(RecordFileFixture, OverlongLinesAreSkippedUnread) {
    const std::string path = folder / "record.jsonl";
    std::ofstream(path) << std::string(100 * 1024, 'x') << "\n{\"row\":1}\n";
    DurableRecordFile file(path);
    EXPECT_EQ(file.readLines(), (std::vector<std::string>{"{\"row\":1}"}));
}

TEST_F(RecordFileFixture, NothingIsMadeUntilTheFirstLine) {
    const std::string path = folder / "record.jsonl";
    DurableRecordFile file(path);
    EXPECT_TRUE(file.readLines().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(RecordFileFixture, AFileThatCannotBeOpenedSaysWhy) {
    // The parent folder is missing, yet construction must not throw: the error is due at the first
    // append.
    DurableRecordFile file((folder / "no-such-folder" / "record.jsonl").string());
    try {
        file.append("{}");
        FAIL() << "appended";
    } catch (const RecordError& error) {
        EXPECT_STREQ(error.what(), "cannot open it: No such file or directory");
    }
}

} // namespace
