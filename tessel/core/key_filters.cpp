/*
 * Passes a typed character code through or turns it into 0, testing it against the digits and a
 * short list of extras that each public filter supplies.
 */
#include "key_filters.h"

#include <algorithm>
#include <initializer_list>

namespace tessel {
namespace {

constexpr std::int16_t kBackspace = 8;

bool isDigitKey(std::int16_t key) {
    return key >= '0' && key <= '9';
}

std::int16_t allowIf(std::int16_t key, std::initializer_list<std::int16_t> extras) {
    const bool allowed =
        isDigitKey(key) || std::find(extras.begin(), extras.end(), key) != extras.end();
    return allowed ? key : 0;
}

} // namespace

// A minus (45) is not listed, so it gives 0.
std::int16_t AllowOnlyNumric(std::int16_t keyAscii) {
    return allowIf(keyAscii, {kBackspace, '.'});
}

std::int16_t AllowPhoneNos(std::int16_t keyAscii) {
    return allowIf(keyAscii, {kBackspace, '.', '(', ')', '-'});
}

} // namespace tessel
