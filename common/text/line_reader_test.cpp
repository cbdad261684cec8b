/*
 * Runs text::LineReader on real descriptors: in-memory files for fixed inputs, /dev/zero for input
 * without an end, and a pipe for the timing of the hook. The table test and the long-input test
 * drain a reader through readAll and compare the lines with ReadLine values, which own their text
 * because the reader's views last only until its next call.
 */
#include "text/line_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// A descriptor reading `bytes` from the start, as a file would give them.
class InputFile {
public:
    // EXPECT is used rather than ASSERT because ASSERT returns from the function, which a
    // constructor does not allow.
    explicit InputFile(const std::string& bytes) : fd_(memfd_create("line-reader-input", 0)) {
        EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // The write left the offset at the end of the data; without this seek the reader would see
        // an empty input.
        lseek(fd_, 0, SEEK_SET);
    }
    ~InputFile() { close(fd_); }
    // A copy would close the same descriptor twice.
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct ReadLine {
    std::string text;
    bool tooLong;
    bool operator==(const ReadLine&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ReadLine;
// failures then show text instead of raw bytes.
void PrintTo(const ReadLine& line, std::ostream* out) {
    *out << '"' << line.text << '"' << (line.tooLong ? " (too long)" : "");
}

std::vector<ReadLine> readAll(text::LineReader& reader) {
    std::vector<ReadLine> lines;
    // The text is copied into a string before the next call makes the view invalid.
    while (const auto line = reader.next())
        lines.push_back({std::string(line->text), line->tooLong});
    return lines;
}

struct Row {
    const char* what;
    std::string input;
    std::vector<ReadLine> lines;
};

TEST(LineReader, SplitsLinesAndStopsPastTheLimit) {
    constexpr std::size_t kLimit = 8;
    const std::string atLimit(kLimit, 'a');
    const std::string pastLimit(kLimit + 1, 'b');
    // With the limit at 8, the nine bytes of pastLimit come back as eight with tooLong set, and
    // the "2" after them is not expected because the input ends there. A CR LF after eight bytes
    // does not count towards the limit.
    const Row rows[] = {
        {"normal lines", "1\n22\n333\n", {{"1", false}, {"22", false}, {"333", false}}},
        {"empty input", "", {}},
        {"empty lines", "\n\n", {{"", false}, {"", false}}},
        {"no final line break", "1\n22", {{"1", false}, {"22", false}}},
        {"a line at the limit", atLimit + "\n2\n", {{atLimit, false}, {"2", false}}},
        {"a line at the limit with CR LF", atLimit + "\r\n2", {{atLimit, false}, {"2", false}}},
        {"a last line at the limit", atLimit, {{atLimit, false}}},
        {"one past the limit", "1\n" + pastLimit + "\n2\n", {{"1", false}, {"bbbbbbbb", true}}},
        {"one past the limit at the end", pastLimit, {{"bbbbbbbb", true}}},
        {"far past the limit",
         "1\n" + std::string(100'000, 'c') + "\n2\n",
         {{"1", false}, {"cccccccc", true}}},
        {"CR LF", "1\r\n22\r\n", {{"1", false}, {"22", false}}},
        {"a CR ending the input", "1\r", {{"1", false}}},
        {"a CR inside a line", "1\r2\n", {{"1\r2", false}}},
        {"NUL bytes",
         std::string("a\0b\n\0\n", 6),
         {{std::string("a\0b", 3), false}, {std::string(1, '\0'), false}}},
    };
    for (const auto& row : rows) {
        const InputFile input(row.input);
        text::LineReader reader(input.fd(), kLimit);
        EXPECT_EQ(readAll(reader), row.lines) << row.what;
    }
}

TEST(LineReader, LinesAcrossManyReadsComeWhole) {
    std::string input;
    std::vector<ReadLine> expected;
    // The numbers take 238,890 digits and the line breaks 100,000 bytes more, so the input is
    // 338,890 bytes long. The longest line has five digits, well under the limit of 16, so none
    // may come back as too long.
    for (int i = 0; i < 50'000; ++i) {
        input += std::to_string(i) + "\r\n";
        expected.push_back({std::to_string(i), false});
    }
    const InputFile file(input);
    text::LineReader reader(file.fd(), 16);
    EXPECT_EQ(readAll(reader), expected);
}

TEST(LineReader, EndlessInputWithoutLineBreaksEndsAtTheLimit) {
    // This device gives NUL bytes without end and no LF, so only the limit can finish the line.
    const int zero = open("/dev/zero", O_RDONLY);
    ASSERT_GE(zero, 0);
    const auto start = std::chrono::steady_clock::now();
    text::LineReader reader(zero, 4096);
    const auto line = reader.next();
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(line->tooLong);
    EXPECT_EQ(line->text, std::string(4096, '\0'));
    EXPECT_FALSE(reader.next().has_value());
    // A generous bound that still fails a reader which goes on reading long after the limit is
    // passed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    close(zero);
}

// What a caller holds goes out before the reader waits for more input: the
// second line is written only once the hook has run.
TEST(LineReader, RunsTheHookBeforeEveryRead) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "1\n", 2), 2);
    int reads = 0;
    text::LineReader reader(ends[0], 16, [&] {
        // The first read takes "1\n". The pipe is then empty, so the second read would block for
        // good if the hook did not write first; closing the write end lets the third read find the
        // end of the input, hence three reads.
        if (++reads == 2) {
            EXPECT_EQ(write(ends[1], "2\n", 2), 2);
            close(ends[1]);
        }
    });
    EXPECT_EQ(readAll(reader), (std::vector<ReadLine>{{"1", false}, {"2", false}}));
    EXPECT_EQ(reads, 3);
    // The hook has already closed the write end.
    close(ends[0]);
}

} // namespace
