#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace text {

// Lines of a file descriptor, one at a time, holding no more than one line of
// at most `limit` bytes and one read's worth of input, however long the input
// or its lines. A line ends at LF; a CR before the LF, or ending the input, is
// dropped too. The last line needs no line break.
class LineReader {
public:
    struct Line {
        // Without its line break; for a line over the limit, its first `limit` bytes.
        std::string_view text;
        bool tooLong = false;
    };

    // `beforeRead` runs before every read of the descriptor, so a caller can
    // send out what it holds before the input keeps it waiting.
    LineReader(int fd, std::size_t limit, std::function<void()> beforeRead = {});

    // The next line, valid until the next call; nothing at the end of the input.
    // The rest of a line over the limit is never read: the input ends there.
    std::optional<Line> next();

private:
    bool fill(std::size_t& scanned);
    Line finish(std::size_t start, std::size_t length);

    int fd_;
    std::size_t limit_;
    std::function<void()> beforeRead_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

} // namespace text
