#pragma once

#include <string>
#include <string_view>

namespace quillmoor {

// The pattern a recorded flow recognises a page's address by: the parts that
// change between visits (the scheme and host, session keys, tokens, long
// numbers) are `*`; the path's fixed segments and the query keys that name
// the step stay: "http://h/k/0f3a…9c?s=edit" gives "*?s=edit",
// "https://h/place/details?id=123456" gives "*/place/details*".
std::string addressPattern(std::string_view address);

// Whether a part of an address is one that changes between visits: a long
// number, a token of letters and digits, a UUID.
bool changesBetweenVisits(std::string_view part);

// The posting's ID: the last part of its address without ".html" (".../d/
// TITLE/NUMBER.html", ".../view/d/SLUG/TOKEN"); empty when it has none.
std::string postingIdOf(std::string_view address);

// Where a posting is managed: `pattern` with {Posting ID} filled, relative to
// `homePage` unless it is a whole address itself.
std::string manageAddress(std::string_view pattern, std::string_view id, std::string_view homePage);

} // namespace quillmoor
