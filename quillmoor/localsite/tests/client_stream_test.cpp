#include "client_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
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

// The server's end of a connected pair with small buffers, so a client that
// doesn't read soon leaves the server's writes waiting.
class ClientStreamTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0);
        const int size = 4096;
        setsockopt(server(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    void TearDown() override {
        close(ends_[0]);
        close(ends_[1]);
    }
    int server() const { return ends_[0]; }
    int client() const { return ends_[1]; }

    // A stream whose request has begun, with writes held to `writeDeadline`.
    std::unique_ptr<ClientStream> answering(std::chrono::milliseconds writeDeadline) const {
        ConnectionLimits limits;
        limits.writeDeadline = writeDeadline;
        auto stream = std::make_unique<ClientStream>(server(), limits, [] { return false; });
        EXPECT_EQ(write(client(), "G", 1), 1);
        EXPECT_TRUE(stream->awaitRequest(1s));
        return stream;
    }

private:
    int ends_[2] = {-1, -1};
};

} // namespace

TEST_F(ClientStreamTest, AResponseTheClientLeavesUntakenIsGivenUpAtTheWriteDeadline) {
    const auto stream = answering(300ms);

    const auto started = Clock::now();
    constexpr std::size_t kResponse = 8 * 1024 * 1024;
    EXPECT_LT(writeUpTo(*stream, kResponse), kResponse);
    EXPECT_TRUE(stream->timedOut());
    EXPECT_GE(Clock::now() - started, 250ms);
    EXPECT_LT(Clock::now() - started, 2s);
}

// Only waiting for the client counts: a response that idles longer than the
// deadline between writes, as a stalled page does, still goes out whole.
TEST_F(ClientStreamTest, TimeSpentNotWritingIsNotCounted) {
    const auto stream = answering(300ms);

    constexpr std::size_t kResponse = 256 * 1024;
    std::thread reader([&] {
        char buffer[8192];
        for (std::size_t got = 0; got < kResponse;) {
            const ssize_t count = read(client(), buffer, sizeof buffer);
            if (count <= 0)
                break;
            got += static_cast<std::size_t>(count);
        }
    });
    EXPECT_EQ(writeUpTo(*stream, kResponse / 2), kResponse / 2);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(writeUpTo(*stream, kResponse / 2), kResponse / 2);
    reader.join();
    EXPECT_FALSE(stream->timedOut());
}

TEST_F(ClientStreamTest, StoppingEndsAWaitAtOnce) {
    std::atomic<bool> stopping = false;
    ClientStream stream(server(), ConnectionLimits{}, [&] { return stopping.load(); });
    std::thread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stopping = true;
    });
    const auto started = Clock::now();
    EXPECT_FALSE(stream.awaitRequest(10s));
    stopper.join();
    EXPECT_LT(Clock::now() - started, 1s);
}
