// JSON through nlohmann-json. One step stays ours: bytes that are not
// well-formed UTF-8 are replaced by our converter before the library sees
// them. The library's own replacement puts one U+FFFD per rejected byte
// where ours puts one per broken sequence ("\xC0\x80" gives two, not one),
// so lines written before would no longer match the rows they name.
#include "json_text.h"

#include "utf_convert.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace text {

std::string jsonString(std::string_view utf8) {
    return nlohmann::json(toValidUtf8(utf8)).dump();
}

std::string utcTimestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor rounds towards the past before 1970 too, where a cast would round towards zero: half a
    // second before the epoch gives 23:59:59 of the day before.
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto day = floor<days>(seconds);
    const year_month_day date(day);
    const hh_mm_ss time(seconds - day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return buffer;
}

std::optional<std::chrono::system_clock::time_point> readUtcTimestamp(std::string_view text) {
    using namespace std::chrono;
    // Exactly the form utcTimestamp writes.
    constexpr std::string_view kForm = "0000-00-00T00:00:00Z";
    if (text.size() != kForm.size())
        return std::nullopt;
    for (std::size_t i = 0; i < kForm.size(); ++i)
        if ((kForm[i] == '0') != (text[i] >= '0' && text[i] <= '9') ||
            (kForm[i] != '0' && kForm[i] != text[i]))
            return std::nullopt;
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                              day{static_cast<unsigned>(number(8, 2))}};
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
}

std::optional<JsonObject> parseFlatJsonObject(std::string_view line) {
    const auto json = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    JsonObject object;
    for (const auto& [key, value] : json.items()) {
        if (value.is_string())
            object.emplace(key, value.get<std::string>());
        else if (value.is_number_integer() &&
                 (!value.is_number_unsigned() ||
                  value.get<std::uint64_t>() <= std::uint64_t(INT64_MAX)))
            object.emplace(key, value.get<std::int64_t>());
        else
            return std::nullopt;
    }
    return object;
}

} // namespace text
