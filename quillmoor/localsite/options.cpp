/*
 * Turns the command line into Options, or into one message about the first thing wrong with it. A
 * table holds a row for each option, saying whether it takes a value and which function checks and
 * stores that value; parseOptions splits each argument, finds its row and calls the function.
 * Throughout, an empty string returned means success. Switches that belong to today's pages also
 * record their name, and that is checked against the chosen flow after the last argument, so the
 * order of options does not matter. The usage text is written by hand beside the table.
 */
#include "options.h"

#include "edit_fields.h"
#include "today_flow.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace quillmoor::localsite {
namespace {

// Bounds both N in every-N and the value of --post-limit.
constexpr std::uint32_t kMaxEvery = 1'000'000;
// The server reads a whole upload into memory, so the largest picture stays modest.
constexpr std::uint32_t kMaxPictureBytes = 64 * 1024 * 1024;
constexpr std::uint32_t kMaxPictures = 100;
// This comes to 315360000, which fits a 32-bit int, so the multiplication does not overflow.
constexpr std::uint32_t kMaxRenewAfter = 10 * 365 * 24 * 3600; // ten years of seconds

// Accepts decimal digits only, from 0 to `max`. from_chars skips no blanks and takes no sign for
// an unsigned type, so " 80", "+80" and "-1" are refused, while "080" reads as 80. Callers that
// cannot use 0 must refuse it themselves.
std::optional<std::uint32_t> parseNumber(std::string_view text, std::uint32_t max) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // A number too big for 32 bits sets result.ec, and trailing text leaves result.ptr short of
    // the end, as with "80x", where it stops at the x.
    if (text.empty() || result.ec != std::errc{} || result.ptr != end || value > max)
        return std::nullopt;
    return value;
}

// Reads the names from the table that --refuse-field is checked against, so its error message
// lists exactly what is accepted.
std::string editFieldNames() {
    std::string names;
    for (const auto& field : editFieldTable())
        names += (names.empty() ? "" : ", ") + std::string(field.name);
    return names;
}

// "every-3" leaves "3" after the prefix and gives a policy that asks at postings 3, 6, 9 and so
// on; "every-1" is the same as "always".
std::optional<VerificationPolicy> parseVerification(std::string_view text) {
    if (text == "never")
        return VerificationPolicy::never();
    if (text == "always")
        return VerificationPolicy::always();
    constexpr std::string_view kEvery = "every-";
    if (text.starts_with(kEvery)) {
        const auto n = parseNumber(text.substr(kEvery.size()), kMaxEvery);
        // Zero is refused because the policy stores 0 to mean never, so "every-0" would quietly
        // turn verification off.
        if (n && *n > 0)
            return VerificationPolicy::everyNth(*n);
    }
    return std::nullopt;
}

// A path a fault applies to, as the address bar shows it: from the root; or
// "s=STEP", a step of today's pages in every session.
std::string addPath(std::vector<std::string>& paths, std::string_view name,
                    std::string_view value) {
    // A bare "s=" fails the size test and falls through to the path check, which refuses it for
    // not starting with a slash.
    if (value.starts_with("s=") && value.size() > 2) {
        // An unknown step is refused at start, since a fault on it would never match a page and
        // the mistake would go unnoticed.
        if (!stepNamed(value.substr(2)))
            return "bad step '" + std::string(value.substr(2)) + "' for " + std::string(name);
        // The "s=" stays in the stored text; it is what tells a step from a path in the one list.
        paths.emplace_back(value);
        return {};
    }
    if (!value.starts_with('/'))
        return "bad path '" + std::string(value) + "' for " + std::string(name) +
               " (it must start with /)";
    paths.emplace_back(value);
    return {};
}

// A switch that only today's pages take: noted, so the classic site can refuse it.
void todayOnly(Options& options, std::string_view name) {
    // Only the first name is kept, as a single one is enough for the error at the end of parsing.
    if (options.todayOnlyOption.empty())
        options.todayOnlyOption = std::string(name);
}

// A limit from 1 to `max` into `limit`, or what is wrong with `value`.
std::string setLimit(std::size_t& limit, std::string_view value, std::uint32_t max,
                     std::string_view what, std::string_view unit) {
    // `limit` changes only on success. Since parseNumber lets 0 through, the lower bound of 1 is
    // checked here: "0" and "101" both fail for a maximum of 100.
    const auto number = parseNumber(value, max);
    if (!number || *number == 0)
        return "bad " + std::string(what) + " '" + std::string(value) + "' (1 to " +
               std::to_string(max) + std::string(unit) + ")";
    limit = *number;
    return {};
}

// Takes the option's value (empty when it has none) and says what is wrong
// with it, or nothing.
using Apply = std::string (*)(Options&, std::string_view name, std::string_view value);

// `apply` also gets the option's name, so that functions shared by several options can put it in
// their messages and todayOnly can record it.
struct OptionEntry {
    std::string_view name;
    bool takesValue;
    Apply apply;
};

// The size must equal the number of rows. Too many rows do not compile, but a spare slot would
// have an empty name, which an empty argument matches, and a null `apply` to call. The functions
// capture nothing, which is what lets them convert to plain function pointers.
constexpr std::array<OptionEntry, 21> kOptions =
    {
        {
            {"--port", true,
             [](Options& options, std::string_view, std::string_view value) -> std::string {
                 // Zero passes, and asks for a free port; 65535 is the highest TCP port, so the
                 // cast to int loses nothing.
                 const auto port = parseNumber(value, 65535);
                 if (!port)
                     return "bad port '" + std::string(value) + "' (0 to 65535)";
                 options.port = static_cast<int>(*port);
                 return {};
             }},
            {"--verification", true,
             [](Options& options, std::string_view, std::string_view value) -> std::string {
                 const auto policy = parseVerification(value);
                 if (!policy)
                     return "bad verification '" + std::string(value) +
                            "' (always, never or every-N with N from 1)";
                 options.verification = *policy;
                 return {};
             }},
            {"--journal", true,
             [](Options& options, std::string_view, std::string_view value) -> std::string {
                 // An empty path in the options means that no journal is kept, so "--journal="
                 // must be an error, not a silent way of switching it off.
                 if (value.empty())
                     return "option --journal needs a file name";
                 options.journalPath = std::string(value);
                 return {};
             }},
            {"--frames", false,
             [](Options& options, std::string_view, std::string_view) -> std::string {
                 options.frames = true;
                 return {};
             }},
            {"--picture-bytes", true,
             [](Options& options, std::string_view, std::string_view value) {
                 // The limit is set in place, so when the option is repeated the last value holds.
                 return setLimit(options.pictures.maxBytes, value, kMaxPictureBytes, "picture size",
                                 " bytes");
             }},
            {"--pictures", true,
             [](Options& options, std::string_view, std::string_view value) {
                 return setLimit(options.pictures.maxCount, value, kMaxPictures, "picture count",
                                 "");
             }},
            {"--flow", true,
             [](Options& options, std::string_view, std::string_view value) -> std::string {
                 if (value == "classic")
                     options.flow = SiteFlow::Classic;
                 else if (value == "today")
                     options.flow = SiteFlow::Today;
                 else if (value == "other")
                     options.flow = SiteFlow::Other;
                 else
                     return "bad flow '" + std::string(value) + "' (classic, today or other)";
                 return {};
             }},
            {"--refuse-field", true,
             [](Options& options, std::string_view name, std::string_view value) -> std::string {
                 // The name must be one the edit form has, or the switch would have no effect and
                 // give no sign of it.
                 if (editFieldNamed(value) == nullptr)
                     return "bad field '" + std::string(value) + "' for --refuse-field (one of " +
                            editFieldNames() + ")";
                 options.today.refusedFields.emplace_back(value);
                 todayOnly(options, name);
                 return {};
             }},
            {"--mail-confirm", false,
             [](Options& options, std::string_view name, std::string_view) -> std::string {
                 options.today.mailConfirm = true;
                 todayOnly(options, name);
                 return {};
             }},
            {"--post-limit", true,
             [](Options& options, std::string_view name, std::string_view value) -> std::string {
                 // Zero is a real limit here, distinct from an unset postLimit, which means there
                 // is none.
                 const auto limit = parseNumber(value, kMaxEvery);
                 if (!limit)
                     return "bad post limit '" + std::string(value) + "' (0 to " +
                            std::to_string(kMaxEvery) + ")";
                 options.today.postLimit = *limit;
                 todayOnly(options, name);
                 return {};
             }},
            {"--plain-outcomes", false,
             [](Options& options, std::string_view name, std::string_view) -> std::string {
                 options.today.plainOutcomes = true;
                 todayOnly(options, name);
                 return {};
             }},
            {"--returning", false,
             [](Options& options, std::string_view name, std::string_view) -> std::string {
                 options.today.returning = true;
                 todayOnly(options, name);
                 return {};
             }},
            {"--outside-area", true,
             [](Options& options, std::string_view name, std::string_view value) -> std::string {
                 // Trimming serves only the test for blanks; the code is stored as it was typed.
                 if (trim(value).empty())
                     return "option --outside-area needs a postal code";
                 options.today.outsideArea.emplace_back(value);
                 todayOnly(options, name);
                 return {};
             }},
            {"--renew-after", true,
             [](Options& options, std::string_view name, std::string_view value) -> std::string {
                 // Zero is allowed and makes a posting renewable at once, because its due time is
                 // then the time it was published or last renewed.
                 const auto seconds = parseNumber(value, kMaxRenewAfter);
                 if (!seconds)
                     return "bad renewal wait '" + std::string(value) + "' (0 to " +
                            std::to_string(kMaxRenewAfter) + " seconds)";
                 options.today.renewAfter = std::chrono::seconds(*seconds);
                 todayOnly(options, name);
                 return {};
             }},
            {"--state", true,
             [](Options& options, std::string_view name, std::string_view value) -> std::string {
                 // As with the journal, an empty path stands for keeping no file, so it cannot be
                 // given as a name.
                 if (value.empty())
                     return "option --state needs a file name";
                 options.statePath = std::string(value);
                 todayOnly(options, name);
                 return {};
             }},
            {"--omit-link", true,
             [](Options& options, std::string_view, std::string_view value) -> std::string {
                 // An empty text is refused, so each entry in the list names a link by some text.
                 if (value.empty())
                     return "option --omit-link needs the text of a link";
                 options.faults.omittedLinks.emplace_back(value);
                 return {};
             }},
            {"--stall", true,
             [](Options& options, std::string_view name,
                std::string_view
                    value) { return addPath(options.faults.stalledPaths, name, value); }},
            {"--alert-loop", true,
             [](Options& options, std::string_view name, std::string_view value) {
                 return addPath(options.faults.alertLoopPaths, name, value);
             }},
            {"--hold-post", true,
             [](Options& options, std::string_view name, std::string_view value) {
                 return addPath(options.faults.heldPostPaths, name, value);
             }},
            {"--help", false,
             [](Options& options, std::string_view, std::string_view) -> std::string {
                 // Only a flag is set and parsing goes on, so an error in a later argument still
                 // wins over the help text.
                 options.help = true;
                 return {};
             }},
            {"--version", false,
             [](Options& options, std::string_view, std::string_view) -> std::string {
                 options.version = true;
                 return {};
             }},
        }};

} // namespace

// Returns options only if every argument was accepted; the first error ends the parse and what was
// gathered so far is dropped. The views in `args` need to live only for the call as far as the
// stored paths and names go, since these are copied into strings.
ParsedOptions parseOptions(std::span<const std::string_view> args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> value;
        // The split is at the first equals sign, so "--omit-link=a=b" gives the value "a=b". An
        // argument that does not start with two dashes is left whole and then fails as unknown.
        if (const std::size_t equals = name.find('=');
            name.starts_with("--") && equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const auto entry = std::find_if(kOptions.begin(), kOptions.end(),
                                        [&](const OptionEntry& e) { return e.name == name; });
        // An unknown name counts as taking no value, so the argument after it is not consumed
        // before the error is returned.
        const bool takesValue = entry != kOptions.end() && entry->takesValue;
        if (takesValue && !value) {
            if (i + 1 >= args.size())
                return {std::nullopt, "option " + std::string(name) + " needs a value"};
            // The next argument is taken whatever it looks like: "--journal --frames" names a file
            // called "--frames". Advancing `i` keeps it from being read again as an option.
            value = args[++i];
        }
        if (!takesValue && value)
            return {std::nullopt, "option " + std::string(name) + " takes no value"};
        // This must come before `apply` is called, because the end iterator has no row behind it.
        if (entry == kOptions.end())
            return {std::nullopt, "unknown option '" + std::string(name) + "'"};
        // An option without a value gets an empty one. "--journal=" also arrives here as empty,
        // since its value is present but has no characters, and the row's own check refuses it.
        if (std::string error = entry->apply(options, name, value.value_or("")); !error.empty())
            return {std::nullopt, std::move(error)};
    }
    // Checked after the loop so that "--returning --flow today" works as well as the reverse. A
    // repeated --flow counts by its last value.
    if (!options.todayOnlyOption.empty() && options.flow != SiteFlow::Today)
        return {std::nullopt, "option " + options.todayOnlyOption + " needs --flow today"};
    return {options, {}};
}

// The numbers in this text are typed in, not computed: 4194304 is 4 * 1024 * 1024 and 67108864 is
// 64 * 1024 * 1024. A change to a default, a limit or the option table has to be made here too.
std::string usageText() {
    return "usage: quillmoor-localsite [--port N] [--flow classic|today|other]\n"
           "                           [--verification always|never|every-N]\n"
           "                           [--frames] [--journal FILE] [--picture-bytes N]\n"
           "                           [--pictures N] [--omit-link TEXT] [--stall PATH]\n"
           "                           [--alert-loop PATH] [--hold-post PATH]\n"
           "                           [--refuse-field NAME] [--mail-confirm]\n"
           "                           [--post-limit N] [--returning]\n"
           "                           [--outside-area POSTAL] [--plain-outcomes]\n"
           "                           [--renew-after SECONDS] [--state FILE]\n"
           "                           [--help] [--version]\n"
           "\n"
           "Serves the local classifieds site on 127.0.0.1 and prints\n"
           "'listening on http://127.0.0.1:PORT/' once it accepts connections.\n"
           "\n"
           "  --port N               port to listen on; 0 (the default) picks a free one\n"
           "  --flow NAME            the posting pages: classic (default), today's\n"
           "                         session pages at /k/KEY?s=STEP, or other: another\n"
           "                         site's pages at /place/KEY/STEP\n"
           "  --verification MODE    ask for the verification word: never (default),\n"
           "                         always, or every-N for every Nth posting\n"
           "  --frames               city, category and preview pages carry iframes\n"
           "  --journal FILE         append each published ad and resend as a JSON line\n"
           "  --picture-bytes N      largest picture an ad may carry, in bytes\n"
           "                         (default 4194304, at most 67108864)\n"
           "  --pictures N           most pictures an ad may carry (default 8, at most 100)\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "\n"
           "Fault switches, each may be given more than once:\n"
           "  --omit-link TEXT       every page leaves out each link whose text is\n"
           "                         exactly TEXT (case counts)\n"
           "  --stall PATH           a GET of PATH gets its page's head through <body>,\n"
           "                         then nothing until the client leaves\n"
           "  --alert-loop PATH      a GET of PATH gets its page with a script that\n"
           "                         calls alert() forever\n"
           "  --hold-post PATH       a POST of PATH is done as usual (a publish is\n"
           "                         journaled), then answered as a stalled page is\n"
           "PATH is a path from /, or s=STEP for that step of today's pages.\n"
           "\n"
           "Outcome switches of --flow today:\n"
           "  --refuse-field NAME    every edit form comes back with the error for the\n"
           "                         field NAME, filled or not (may be repeated)\n"
           "  --mail-confirm         publishing ends on s=mailoop: confirm by email\n"
           "  --post-limit N         after N published ads, publishing ends on s=postcount\n"
           "  --returning            every session starts with s=copyfromanother\n"
           "  --outside-area POSTAL  the map asks to keep the area for this postal code\n"
           "                         (may be repeated)\n"
           "  --plain-outcomes       the pages a posting ends on hold their words in\n"
           "                         paragraphs and the posting's address as a plain link\n"
           "\n"
           "Published postings of --flow today, managed at /manage/ID:\n"
           "  --renew-after SECONDS  a posting may be renewed this long after it was\n"
           "                         published or last renewed (default 172800; 0: at once)\n"
           "  --state FILE           keep the published postings in FILE, read back at start\n"
           "\n"
           "SIGINT or SIGTERM stops the server.\n";
}

} // namespace quillmoor::localsite
