#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// Which postings ask for the verification word.
class VerificationPolicy {
public:
    static VerificationPolicy never() { return VerificationPolicy(0); }
    static VerificationPolicy always() { return VerificationPolicy(1); }
    static VerificationPolicy everyNth(std::uint32_t n) { return VerificationPolicy(n); }

    // `postingNumber` counts postings from 1.
    bool asksFor(std::uint64_t postingNumber) const {
        return every_ != 0 && postingNumber % every_ == 0;
    }

private:
    explicit VerificationPolicy(std::uint32_t every) : every_(every) {}
    std::uint32_t every_; // 0: never
};

// Pages made to fail on purpose, so the program's tests can meet each failure.
struct Faults {
    std::vector<std::string> omittedLinks;   // link texts left out of every page
    std::vector<std::string> stalledPaths;   // GETs answered in part, then held open
    std::vector<std::string> alertLoopPaths; // GETs whose page calls alert() forever
    // POSTs carried out (a publish journaled), then answered in part and held
    // open: a client killed meanwhile never saw the answer.
    std::vector<std::string> heldPostPaths = {};
};

// Which pages the site serves: its long-standing ones, today's session pages,
// or another site's pages that no shipped flow knows.
enum class SiteFlow { Classic, Today, Other };

// Two days, as the site lets a posting be renewed.
inline constexpr std::chrono::seconds kDefaultRenewAfter{172800};

// How today's pages end a posting, so the program's tests can meet each outcome.
struct TodaySwitches {
    std::vector<std::string> refusedFields; // edit fields whose error every edit form lists
    bool mailConfirm = false;               // publishing asks to confirm by email
    std::optional<std::uint32_t> postLimit; // published ads before "posting too rapidly"
    bool returning = false;                 // every session starts with copyfromanother
    std::vector<std::string> outsideArea;   // postal codes the map finds outside the area
    // The pages a posting ends on in another site's markup: their words in
    // paragraphs, the posting's address as a plain link.
    bool plainOutcomes = false;
    // How long after it was published or last renewed a posting may be renewed.
    std::chrono::seconds renewAfter{kDefaultRenewAfter};
};

// What one ad may carry in pictures.
struct PictureLimits {
    std::size_t maxBytes = 4 * 1024 * 1024; // per picture
    std::size_t maxCount = 8;               // per ad
};

struct Options {
    int port = 0;
    VerificationPolicy verification = VerificationPolicy::never();
    bool frames = false;
    std::string journalPath;
    std::string statePath; // where today's published postings are kept across restarts
    Faults faults;
    PictureLimits pictures;
    SiteFlow flow = SiteFlow::Classic;
    TodaySwitches today;
    std::string todayOnlyOption; // the first switch given that only today's pages take
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error; // set when options is empty
};

// Arguments without the program name; "--name value" and "--name=value" both
// work, and the fault switches may be given more than once.
ParsedOptions parseOptions(std::span<const std::string_view> args);

std::string usageText();

} // namespace quillmoor::localsite
