#include "raw_client.h"
#include "site_fixture.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

using namespace localsite_test;
using quillmoor::localsite::ConnectionLimits;
using quillmoor::localsite::Faults;
using quillmoor::localsite::SiteConfig;
using quillmoor::localsite::VerificationPolicy;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// This process's resident memory, from /proc.
std::size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stoul(line.substr(6)) * 1024;
    return 0;
}

// A header line with `size` bytes in all.
std::string headerLine(std::size_t size) {
    return "X-Filler: " + std::string(size - 12, 'f') + "\r\n";
}

} // namespace

// Fifty clients that send their heads a byte at a time hold none of the
// workers a normal request needs, and are still answered once they finish.
TEST_F(LocalSite, SlowClientsDoNotKeepOthersWaiting) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string slowHeader = "X-Slow: yes\r\n";
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<RawClient>(server_->port()));
        ASSERT_TRUE(slow.back()->send("GET /texas HTTP/1.1\r\nHost: 127.0.0.1\r\n")) << i;
    }
    std::atomic<bool> finish = false;
    std::thread trickle([&] {
        // Stops only at the end of a header line, so the heads stay well formed.
        for (std::size_t at = 0; !finish || at % slowHeader.size() != 0; ++at) {
            for (auto& client : slow)
                client->send(slowHeader.substr(at % slowHeader.size(), 1));
            std::this_thread::sleep_for(100ms);
        }
    });
    std::this_thread::sleep_for(300ms);
    for (int round = 0; round < 3; ++round) {
        const auto asked = Clock::now();
        const Page home = get("/");
        EXPECT_EQ(home.status, 200) << round;
        EXPECT_LT(since(asked), 1000ms) << round;
    }
    finish = true;
    trickle.join();
    for (auto& client : slow) {
        ASSERT_TRUE(client->send("\r\n"));
        const std::string got = client->read(3s, "</html>");
        EXPECT_TRUE(got.starts_with("HTTP/1.1 200 OK\r\n")) << got.substr(0, 200);
    }
}

// A request that doesn't arrive in full within the read deadline is answered
// as an unfinished one and its connection closed, however steadily it trickles.
TEST_F(LocalSite, TricklesAreCutOffAtTheReadDeadline) {
    struct Row {
        std::string name;
        std::string start;
        std::string answer; // how the answer begins; empty: none at all
    };
    const Row rows[] = {
        {"request line", "GET /texas HTT", ""},
        {"head", "GET /texas HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", "HTTP/1.1 400 "},
        {"body",
         "POST /help/resend HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\nemail=",
         "HTTP/1.1 400 "},
    };
    ConnectionLimits limits;
    limits.readDeadline = 500ms;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(start({}, limits));
        RawClient client(server_->port());
        ASSERT_TRUE(client.send(row.start));
        const auto started = Clock::now();
        std::string got;
        while (!client.closedByServer() && since(started) < 3s) {
            got += client.read(100ms);
            client.send("a");
        }
        EXPECT_TRUE(client.closedByServer());
        EXPECT_GE(since(started), 400ms);
        EXPECT_LT(since(started), 2500ms);
        EXPECT_TRUE(got.starts_with(row.answer)) << got;
        EXPECT_EQ(got.empty(), row.answer.empty()) << got;
        EXPECT_EQ(get("/").status, 200);
        TearDown();
    }
}

TEST_F(LocalSite, HeadsPastTheCapGet431AndTheirConnectionClosed) {
    const std::size_t cap = ConnectionLimits{}.maxHead;
    struct Row {
        std::size_t fillerLines; // of 1 KiB each
        std::string answer;
    };
    const Row rows[] = {
        {cap / 1024 - 1, "HTTP/1.1 200 OK\r\n"},
        {cap / 1024, "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
        {4 * cap / 1024, "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fillerLines);
        RawClient client(server_->port());
        std::string head = "GET /texas HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        for (std::size_t i = 0; i < row.fillerLines; ++i)
            head += headerLine(1024);
        ASSERT_TRUE(client.send(head + "\r\n"));
        const std::string got = client.read(3s);
        EXPECT_TRUE(got.starts_with(row.answer)) << got.substr(0, 200);
        EXPECT_TRUE(got.ends_with("</html>\n"));
        EXPECT_TRUE(client.closedByServer());
    }
}

// A client that never ends its head is cut off at the cap: the server keeps
// neither its bytes nor its connection, and its memory stays as it was.
TEST_F(LocalSite, AnEndlessHeadIsNotKept) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Warmed up first, so that the worker's own memory is not counted.
    ASSERT_EQ(get("/").status, 200);
    const std::size_t before = residentBytes();
    RawClient client(server_->port());
    ASSERT_TRUE(client.send("GET /texas HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    const std::string lines = [] {
        std::string chunk;
        while (chunk.size() < 64 * 1024)
            chunk += headerLine(1024);
        return chunk;
    }();
    constexpr std::size_t kOffered = 64 * 1024 * 1024;
    std::size_t sent = 0;
    while (sent < kOffered && client.send(lines))
        sent += lines.size();
    EXPECT_LT(sent, kOffered);
    EXPECT_TRUE(client.read(3s).starts_with("HTTP/1.1 431 "));
    EXPECT_TRUE(client.closedByServer());
    EXPECT_LT(residentBytes(), before + 16 * 1024 * 1024);
    EXPECT_EQ(get("/").status, 200);
}

// A stalled page writes nothing while it waits, so it outlasts the deadlines.
TEST_F(LocalSite, AStalledPageOutlastsTheDeadlines) {
    ConnectionLimits limits;
    limits.readDeadline = 200ms;
    limits.writeDeadline = 200ms;
    ASSERT_NO_FATAL_FAILURE(start(
        SiteConfig{VerificationPolicy::never(), false, Faults{{}, {"/texas/austin"}, {}}}, limits));
    RawClient stalled(server_->port(), "/texas/austin");
    ASSERT_NE(stalled.read(3s, "<body>").find("<body>"), std::string::npos);
    EXPECT_EQ(stalled.read(1s), "");
    EXPECT_FALSE(stalled.closedByServer());
}
