#include "text/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace text {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

} // namespace

LineReader::LineReader(int fd, std::size_t limit, std::function<void()> beforeRead)
    : fd_(fd), limit_(limit), beforeRead_(std::move(beforeRead)),
      // A line at the limit, its CR LF, and room to read on.
      buffer_(std::max(kReadSize, limit + 2)) {}

std::optional<LineReader::Line> LineReader::next() {
    if (ended_)
        return std::nullopt;
    std::size_t scanned = begin_;
    for (;;) {
        const void* lineFeed = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned);
        if (lineFeed != nullptr) {
            const std::size_t start = begin_;
            const auto stop =
                static_cast<std::size_t>(static_cast<const char*>(lineFeed) - buffer_.data());
            begin_ = stop + 1;
            return finish(start, stop - start);
        }
        scanned = end_;
        // Past the limit even if the next byte read were the LF of a CR LF.
        if (end_ - begin_ > limit_ + 1)
            return finish(begin_, end_ - begin_);
        if (!fill(scanned)) {
            ended_ = true;
            if (begin_ == end_)
                return std::nullopt;
            const std::size_t start = begin_;
            begin_ = end_;
            return finish(start, end_ - start);
        }
    }
}

bool LineReader::fill(std::size_t& scanned) {
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
    end_ -= begin_;
    scanned -= begin_;
    begin_ = 0;
    if (beforeRead_)
        beforeRead_();
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        // A read error ends the input as the end of a file does.
        if (got == 0 || errno != EINTR)
            return false;
    }
}

LineReader::Line LineReader::finish(std::size_t start, std::size_t length) {
    if (length > 0 && buffer_[start + length - 1] == '\r')
        --length;
    if (length <= limit_)
        return {std::string_view(buffer_.data() + start, length), false};
    ended_ = true;
    return {std::string_view(buffer_.data() + start, limit_), true};
}

} // namespace text
