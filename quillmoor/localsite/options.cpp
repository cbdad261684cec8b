#include "options.h"

#include <charconv>

namespace quillmoor::localsite {
namespace {

constexpr std::uint32_t kMaxEvery = 1'000'000;

std::optional<std::uint32_t> parseNumber(std::string_view text, std::uint32_t max) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc{} || result.ptr != end || value > max)
        return std::nullopt;
    return value;
}

std::optional<VerificationPolicy> parseVerification(std::string_view text) {
    if (text == "never")
        return VerificationPolicy::never();
    if (text == "always")
        return VerificationPolicy::always();
    constexpr std::string_view kEvery = "every-";
    if (text.starts_with(kEvery)) {
        const auto n = parseNumber(text.substr(kEvery.size()), kMaxEvery);
        if (n && *n > 0)
            return VerificationPolicy::everyNth(*n);
    }
    return std::nullopt;
}

} // namespace

ParsedOptions parseOptions(std::span<const std::string_view> args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> value;
        if (const std::size_t equals = name.find('=');
            name.starts_with("--") && equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const bool takesValue = name == "--port" || name == "--verification" || name == "--journal";
        if (takesValue && !value) {
            if (i + 1 >= args.size())
                return {std::nullopt, "option " + std::string(name) + " needs a value"};
            value = args[++i];
        }
        if (!takesValue && value)
            return {std::nullopt, "option " + std::string(name) + " takes no value"};

        if (name == "--port") {
            const auto port = parseNumber(*value, 65535);
            if (!port)
                return {std::nullopt, "bad port '" + std::string(*value) + "' (0 to 65535)"};
            options.port = static_cast<int>(*port);
        } else if (name == "--verification") {
            const auto policy = parseVerification(*value);
            if (!policy)
                return {std::nullopt, "bad verification '" + std::string(*value) +
                                          "' (always, never or every-N with N from 1)"};
            options.verification = *policy;
        } else if (name == "--journal") {
            if (value->empty())
                return {std::nullopt, "option --journal needs a file name"};
            options.journalPath = std::string(*value);
        } else if (name == "--frames") {
            options.frames = true;
        } else if (name == "--help") {
            options.help = true;
        } else {
            return {std::nullopt, "unknown option '" + std::string(name) + "'"};
        }
    }
    return {options, {}};
}

std::string usageText() {
    return "usage: quillmoor-localsite [--port N] [--verification always|never|every-N]\n"
           "                           [--frames] [--journal FILE] [--help]\n"
           "\n"
           "Serves the local classifieds site on 127.0.0.1 and prints\n"
           "'listening on http://127.0.0.1:PORT/' once it accepts connections.\n"
           "\n"
           "  --port N               port to listen on; 0 (the default) picks a free one\n"
           "  --verification MODE    ask for the verification word: never (default),\n"
           "                         always, or every-N for every Nth posting\n"
           "  --frames               city, category and preview pages carry iframes\n"
           "  --journal FILE         append each published ad and resend as a JSON line\n"
           "  --help                 show this text\n"
           "\n"
           "SIGINT or SIGTERM stops the server.\n";
}

} // namespace quillmoor::localsite
