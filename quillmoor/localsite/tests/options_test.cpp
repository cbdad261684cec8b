#include "options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace quillmoor::localsite;

namespace {

using Args = std::vector<std::string_view>;

} // namespace

// Both spellings, "--name value" and "--name=value", must feed the same list, and a later use adds
// to the earlier ones instead of replacing them.
TEST(CommandLine, FaultSwitchesCollectEveryValueInOrder) {
    struct Row {
        Args args;
        std::vector<std::string> omitted;
        std::vector<std::string> stalled;
        std::vector<std::string> looped;
    };
    // Three expected lists per row also show that a value never lands in another switch's list.
    // The last row keeps "/help" twice, so duplicates are not merged, and puts --frames between
    // the two uses to show that the values need not be adjacent.
    const Row rows[] = {
        {{}, {}, {}, {}},
        {{"--omit-link", "Austin"}, {"Austin"}, {}, {}},
        {{"--omit-link=Austin", "--omit-link", "baby & kid stuff"},
         {"Austin", "baby & kid stuff"},
         {},
         {}},
        // Only the first '=' splits; the rest belongs to the value.
        {{"--omit-link=a=b", "--stall=/x=y"}, {"a=b"}, {"/x=y"}, {}},
        {{"--stall", "/texas/austin", "--stall=/", "--alert-loop", "/texas"},
         {},
         {"/texas/austin", "/"},
         {"/texas"}},
        {{"--alert-loop=/help", "--frames", "--alert-loop", "/help"}, {}, {}, {"/help", "/help"}},
    };
    for (const auto& row : rows) {
        const auto parsed = parseOptions(row.args);
        // The fatal form is needed here: the next line dereferences options, which a refused row
        // leaves empty.
        ASSERT_TRUE(parsed.options) << parsed.error;
        const Faults& faults = parsed.options->faults;
        EXPECT_EQ(faults.omittedLinks, row.omitted);
        EXPECT_EQ(faults.stalledPaths, row.stalled);
        EXPECT_EQ(faults.alertLoopPaths, row.looped);
    }
}

// Whole messages are compared, so a change of wording in the parser has to be made here too.
TEST(CommandLine, BadFaultValuesAreRefusedWithTheirReason) {
    struct Row {
        Args args;
        std::string error;
    };
    // A missing value and an empty one are told apart: "--stall" alone needs a value, while
    // "--stall=" has one, the empty path, which fails for not starting with a slash. "--stall-all"
    // shows that a longer name is not taken for --stall with something attached.
    const Row rows[] = {
        {{"--omit-link"}, "option --omit-link needs a value"},
        {{"--omit-link="}, "option --omit-link needs the text of a link"},
        {{"--stall"}, "option --stall needs a value"},
        {{"--stall", "texas/austin"}, "bad path 'texas/austin' for --stall (it must start with /)"},
        {{"--stall="}, "bad path '' for --stall (it must start with /)"},
        {{"--alert-loop", "http://127.0.0.1/"},
         "bad path 'http://127.0.0.1/' for --alert-loop (it must start with /)"},
        {{"--alert-loop"}, "option --alert-loop needs a value"},
        {{"--stall-all"}, "unknown option '--stall-all'"},
    };
    for (const auto& row : rows) {
        const auto parsed = parseOptions(row.args);
        EXPECT_FALSE(parsed.options) << row.error;
        EXPECT_EQ(parsed.error, row.error);
    }
}

// The accepted rows compare port, frames and journal path in full; the rejected ones look only for
// a telling part of the message.
TEST(CommandLine, ReadsOptionsAndNamesWhatIsWrong) {
    struct Accepted {
        std::vector<std::string_view> args;
        int port;
        bool frames;
        std::string journal;
    };
    // The empty row fixes the defaults: port 0, no frames, no journal. 65535 is the highest port
    // taken, and the first rejected number below is one above it.
    const Accepted accepted[] = {
        {{}, 0, false, ""},
        {{"--port", "8080", "--frames"}, 8080, true, ""},
        {{"--port=65535", "--journal=/tmp/j.jsonl"}, 65535, false, "/tmp/j.jsonl"},
        {{"--verification", "every-3", "--port", "0"}, 0, false, ""},
    };
    for (const auto& row : accepted) {
        const ParsedOptions parsed = parseOptions(row.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->port, row.port);
        EXPECT_EQ(parsed.options->frames, row.frames);
        EXPECT_EQ(parsed.options->journalPath, row.journal);
    }
    struct Rejected {
        std::vector<std::string_view> args;
        // A fragment to be found anywhere in the message, not the whole text.
        std::string error;
    };
    // Numbers must be digits to the end, so "80x" is refused rather than read as 80.
    // "every-99999999999" has a count too large for 32 bits and must be refused, not wrapped to
    // some smaller one. The bare "8080" shows that there are no positional arguments.
    const Rejected rejected[] = {
        {{"--port"}, "needs a value"},
        {{"--port", "65536"}, "bad port"},
        {{"--port", "-1"}, "bad port"},
        {{"--port", "80x"}, "bad port"},
        {{"--port="}, "bad port"},
        {{"--verification", "sometimes"}, "bad verification"},
        {{"--verification", "every-0"}, "bad verification"},
        {{"--verification", "every-"}, "bad verification"},
        {{"--verification", "every-99999999999"}, "bad verification"},
        {{"--journal", ""}, "needs a file name"},
        {{"--frames=yes"}, "takes no value"},
        {{"--colour"}, "unknown option '--colour'"},
        {{"8080"}, "unknown option '8080'"},
    };
    for (const auto& row : rejected) {
        const ParsedOptions parsed = parseOptions(row.args);
        EXPECT_FALSE(parsed.options) << row.args[0];
        EXPECT_NE(parsed.error.find(row.error), std::string::npos)
            << row.args[0] << ": " << parsed.error;
    }
}

TEST(CommandLine, VerificationPolicies) {
    // Turns a policy into the list of posting numbers, out of 1 to 7, for which it asks, so that a
    // whole pattern can be compared at once.
    const auto asked = [](std::string_view mode) {
        const std::vector<std::string_view> args = {"--verification", mode};
        const auto options = parseOptions(args).options;
        std::vector<int> postings;
        // Postings count from 1, as every-3 shows: it asks at 3 and 6, the multiples of three, and
        // not at the very first posting.
        for (int n = 1; n <= 7; ++n)
            if (options && options->verification.asksFor(static_cast<std::uint64_t>(n)))
                postings.push_back(n);
        return postings;
    };
    EXPECT_EQ(asked("never"), std::vector<int>{});
    EXPECT_EQ(asked("always"), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(asked("every-1"), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(asked("every-3"), (std::vector<int>{3, 6}));
    // Without the switch the policy does not ask at the first posting.
    EXPECT_FALSE(parseOptions({}).options->verification.asksFor(1));
}

// Word for word as before the options came from a table, the odd case of an
// unknown option with a value included.
TEST(CommandLine, EarlierOptionsKeepTheirExactMessages) {
    struct Row {
        Args args;
        std::string error;
    };
    const Row rows[] = {
        {{"--port", "65536"}, "bad port '65536' (0 to 65535)"},
        {{"--port"}, "option --port needs a value"},
        {{"--verification=every-0"},
         "bad verification 'every-0' (always, never or every-N with N from 1)"},
        {{"--journal="}, "option --journal needs a file name"},
        {{"--frames=1"}, "option --frames takes no value"},
        {{"--help=me"}, "option --help takes no value"},
        {{"--bogus=1"}, "option --bogus takes no value"},
        {{"--bogus"}, "unknown option '--bogus'"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parseOptions(row.args).error, row.error);
    // Asking for help is a successful parse that sets a field, also when other switches come
    // before it; it is not reported through the error text.
    EXPECT_TRUE(parseOptions(Args{"--frames", "--help"}).options->help);
}

// The flag can follow other options, is not set by --help, and refuses a value like the other
// flags.
TEST(CommandLine, VersionIsAFlag) {
    EXPECT_TRUE(parseOptions(Args{"--port", "0", "--version"}).options->version);
    EXPECT_FALSE(parseOptions(Args{"--help"}).options->version);
    EXPECT_EQ(parseOptions(Args{"--version=2"}).error, "option --version takes no value");
}

TEST(CommandLine, PictureLimits) {
    struct Accepted {
        Args args;
        std::size_t maxBytes;
        std::size_t maxCount;
    };
    // Each limit keeps its own default when only the other is given: 4'194'304 bytes, which is 4 *
    // 1024 * 1024, and 8 pictures. The rows also take both ends of each range, 1 to 67'108'864
    // bytes and 1 to 100 pictures.
    const Accepted accepted[] = {
        {{}, 4'194'304, 8},
        {{"--picture-bytes", "1"}, 1, 8},
        {{"--picture-bytes=67108864", "--pictures=100"}, 67'108'864, 100},
        {{"--pictures", "1"}, 4'194'304, 1},
    };
    for (const auto& row : accepted) {
        const ParsedOptions parsed = parseOptions(row.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->pictures.maxBytes, row.maxBytes);
        EXPECT_EQ(parsed.options->pictures.maxCount, row.maxCount);
    }
    struct Rejected {
        Args args;
        std::string error;
    };
    // The values just outside each range, 0 and one past the top, are refused, and so is a size
    // with a unit. An empty "--pictures=" counts as a bad number, not as a missing value.
    const Rejected rejected[] = {
        {{"--picture-bytes"}, "option --picture-bytes needs a value"},
        {{"--picture-bytes", "0"}, "bad picture size '0' (1 to 67108864 bytes)"},
        {{"--picture-bytes", "67108865"}, "bad picture size '67108865' (1 to 67108864 bytes)"},
        {{"--picture-bytes=4MiB"}, "bad picture size '4MiB' (1 to 67108864 bytes)"},
        {{"--pictures", "0"}, "bad picture count '0' (1 to 100)"},
        {{"--pictures", "101"}, "bad picture count '101' (1 to 100)"},
        {{"--pictures=-1"}, "bad picture count '-1' (1 to 100)"},
        {{"--pictures="}, "bad picture count '' (1 to 100)"},
    };
    for (const auto& row : rejected) {
        const ParsedOptions parsed = parseOptions(row.args);
        EXPECT_FALSE(parsed.options) << row.error;
        EXPECT_EQ(parsed.error, row.error);
    }
    // The usage text must name both options with their placeholder, so renaming one means changing
    // the help as well.
    for (const std::string_view option : {"--picture-bytes N", "--pictures N"})
        EXPECT_NE(usageText().find(option), std::string::npos) << option;
}

TEST(CommandLine, TodaysFlowAndItsSwitches) {
    const auto parsed =
        parseOptions(Args{"--flow", "today", "--refuse-field", "postal", "--refuse-field=price",
                          "--mail-confirm", "--post-limit", "3", "--returning", "--outside-area",
                          "10001", "--stall", "s=edit", "--alert-loop=s=geoverify"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const Options& options = *parsed.options;
    EXPECT_EQ(options.flow, SiteFlow::Today);
    EXPECT_EQ(options.today.refusedFields, (std::vector<std::string>{"postal", "price"}));
    EXPECT_TRUE(options.today.mailConfirm);
    EXPECT_EQ(options.today.postLimit, 3u);
    EXPECT_TRUE(options.today.returning);
    EXPECT_EQ(options.today.outsideArea, std::vector<std::string>{"10001"});
    EXPECT_EQ(options.faults.stalledPaths, std::vector<std::string>{"s=edit"});
    EXPECT_EQ(options.faults.alertLoopPaths, std::vector<std::string>{"s=geoverify"});

    EXPECT_EQ(parseOptions(Args{}).options->flow, SiteFlow::Classic);
    EXPECT_EQ(parseOptions(Args{"--flow=classic"}).options->flow, SiteFlow::Classic);
    EXPECT_EQ(parseOptions(Args{"--flow=today", "--post-limit=0"}).options->today.postLimit, 0u);
    EXPECT_EQ(parseOptions(Args{"--flow", "other"}).options->flow, SiteFlow::Other);

    struct Rejected {
        Args args;
        std::string error;
    };
    const Rejected rejected[] = {
        {{"--flow", "yesterday"}, "bad flow 'yesterday' (classic, today or other)"},
        {{"--flow"}, "option --flow needs a value"},
        {{"--mail-confirm"}, "option --mail-confirm needs --flow today"},
        {{"--returning", "--flow", "classic"}, "option --returning needs --flow today"},
        {{"--flow=other", "--plain-outcomes"}, "option --plain-outcomes needs --flow today"},
        {{"--flow", "Other"}, "bad flow 'Other' (classic, today or other)"},
        {{"--flow=today", "--refuse-field", "Postal"},
         "bad field 'Postal' for --refuse-field (one of PostingTitle, price, geographic_area, "
         "postal, PostingBody, FromEMail, condition, show_phone_ok)"},
        {{"--flow=today", "--post-limit", "-1"}, "bad post limit '-1' (0 to 1000000)"},
        {{"--flow=today", "--outside-area", " "}, "option --outside-area needs a postal code"},
        {{"--flow=today", "--mail-confirm=yes"}, "option --mail-confirm takes no value"},
        {{"--stall", "s=nothing"}, "bad step 'nothing' for --stall"},
        {{"--alert-loop", "s="}, "bad path 's=' for --alert-loop (it must start with /)"},
    };
    for (const auto& row : rejected) {
        const auto refused = parseOptions(row.args);
        EXPECT_FALSE(refused.options) << row.error;
        EXPECT_EQ(refused.error, row.error);
    }
    for (const std::string_view option :
         {"--flow NAME", "[--flow classic|today|other]", "/place/KEY/STEP", "--refuse-field NAME",
          "--mail-confirm", "--post-limit N", "--returning", "--outside-area POSTAL", "s=STEP"})
        EXPECT_NE(usageText().find(option), std::string::npos) << option;
}

TEST(CommandLine, TodaysPublishedPostingsRenewalAndStateFile) {
    const auto defaults = parseOptions(Args{"--flow", "today"});
    ASSERT_TRUE(defaults.options) << defaults.error;
    EXPECT_EQ(defaults.options->today.renewAfter, std::chrono::seconds(172800));
    EXPECT_EQ(defaults.options->statePath, "");

    struct Accepted {
        Args args;
        std::chrono::seconds renewAfter;
        std::string state;
    };
    const Accepted accepted[] = {
        {{"--flow=today", "--renew-after", "0"}, std::chrono::seconds(0), ""},
        {{"--renew-after=315360000", "--flow", "today"}, std::chrono::seconds(315360000), ""},
        {{"--flow=today", "--state", "/tmp/postings.json", "--renew-after=60"},
         std::chrono::seconds(60),
         "/tmp/postings.json"},
        {{"--state=/tmp/a=b.json", "--flow=today"}, std::chrono::seconds(172800), "/tmp/a=b.json"},
    };
    for (const auto& row : accepted) {
        const auto parsed = parseOptions(row.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->today.renewAfter, row.renewAfter) << row.args[0];
        EXPECT_EQ(parsed.options->statePath, row.state) << row.args[0];
    }

    struct Rejected {
        Args args;
        std::string error;
    };
    const Rejected rejected[] = {
        {{"--flow=today", "--renew-after", "315360001"},
         "bad renewal wait '315360001' (0 to 315360000 seconds)"},
        {{"--flow=today", "--renew-after=-1"}, "bad renewal wait '-1' (0 to 315360000 seconds)"},
        {{"--flow=today", "--renew-after=2d"}, "bad renewal wait '2d' (0 to 315360000 seconds)"},
        {{"--flow=today", "--renew-after"}, "option --renew-after needs a value"},
        {{"--flow=today", "--state="}, "option --state needs a file name"},
        {{"--state", "/tmp/postings.json"}, "option --state needs --flow today"},
        {{"--renew-after", "5", "--flow", "other"}, "option --renew-after needs --flow today"},
    };
    for (const auto& row : rejected) {
        const auto refused = parseOptions(row.args);
        EXPECT_FALSE(refused.options) << row.error;
        EXPECT_EQ(refused.error, row.error);
    }
    for (const std::string_view option :
         {"[--renew-after SECONDS] [--state FILE]", "\n  --renew-after SECONDS ",
          "\n  --state FILE ", "/manage/ID"})
        EXPECT_NE(usageText().find(option), std::string::npos) << option;
}
