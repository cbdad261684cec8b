#include "client_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using quillmoor::localsite::ClientStream;
using quillmoor::localsite::ConnectionLimits;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Writes `size` bytes; what was written before a write failed.
std::size_t writeUpTo(ClientStream& stream, std::size_t size) {
    const std::string chunk(16 * 1024, 'x');
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = stream.write(chunk.data(), std::min(chunk.size(), size - written));
        if (count < 0)
            break;
        written += static_cast<std::size_t>(count);
    }
    return written;
}

// A connected pair with small buffers, so a client that doesn't read soon
// leaves the server's writes waiting.
struct SocketPair {
    SocketPair() {
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
        const int size = 4096;
        setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    ~SocketPair() {
        close(ends[0]);
        close(ends[1]);
    }
    int ends[2] = {-1, -1}; // the server's, the client's
};

} // namespace

TEST(ClientStream, AResponseTheClientLeavesUntakenIsGivenUpAtTheWriteDeadline) {
    SocketPair pair;
    ConnectionLimits limits;
    limits.writeDeadline = 300ms;
    ClientStream stream(pair.ends[0], limits, [] { return false; });
    ASSERT_TRUE(write(pair.ends[1], "G", 1) == 1);
    ASSERT_TRUE(stream.awaitRequest(1s));

    const auto started = Clock::now();
    constexpr std::size_t kResponse = 8 * 1024 * 1024;
    EXPECT_LT(writeUpTo(stream, kResponse), kResponse);
    EXPECT_TRUE(stream.timedOut());
    EXPECT_GE(Clock::now() - started, 250ms);
    EXPECT_LT(Clock::now() - started, 2s);
}

// Only waiting for the client counts: a response that idles longer than the
// deadline between writes, as a stalled page does, still goes out whole.
TEST(ClientStream, TimeSpentNotWritingIsNotCounted) {
    SocketPair pair;
    ConnectionLimits limits;
    limits.writeDeadline = 300ms;
    ClientStream stream(pair.ends[0], limits, [] { return false; });
    ASSERT_TRUE(write(pair.ends[1], "G", 1) == 1);
    ASSERT_TRUE(stream.awaitRequest(1s));

    constexpr std::size_t kResponse = 256 * 1024;
    std::thread reader([&] {
        char buffer[8192];
        for (std::size_t got = 0; got < kResponse;) {
            const ssize_t count = read(pair.ends[1], buffer, sizeof buffer);
            if (count <= 0)
                break;
            got += static_cast<std::size_t>(count);
        }
    });
    EXPECT_EQ(writeUpTo(stream, kResponse / 2), kResponse / 2);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(writeUpTo(stream, kResponse / 2), kResponse / 2);
    reader.join();
    EXPECT_FALSE(stream.timedOut());
}

TEST(ClientStream, StoppingEndsAWaitAtOnce) {
    SocketPair pair;
    std::atomic<bool> stopping = false;
    ClientStream stream(pair.ends[0], ConnectionLimits{}, [&] { return stopping.load(); });
    std::thread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stopping = true;
    });
    const auto started = Clock::now();
    EXPECT_FALSE(stream.awaitRequest(10s));
    stopper.join();
    EXPECT_LT(Clock::now() - started, 1s);
}
