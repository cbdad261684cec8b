/*
 * Converts text to all capitals or to capitalised words, leaving the actual case rules to the
 * CaseMapping passed in. ConvertToProper copies separators unchanged and hands each run between
 * them to properWord.
 */
#include "case_conversion.h"

namespace tessel {
namespace {

bool isWordSeparator(char16_t unit) {
    switch (unit) {
    case u' ':
    case u'\0':
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
        return true;
    default:
        return false;
    }
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Length in code units of the character at the start of `word` (a surrogate pair is one character).
std::size_t firstCharacterLength(std::u16string_view word) {
    if (word.size() >= 2 && isHighSurrogate(word[0]) && isLowSurrogate(word[1]))
        return 2;
    return 1;
}

// The word must not be empty, because the head is at least one unit long and the second substr
// would throw. A surrogate pair is kept whole so that the mapping sees a complete character.
std::u16string properWord(std::u16string_view word, const CaseMapping& mapping) {
    const std::size_t head = firstCharacterLength(word);
    return mapping.toUpper(word.substr(0, head)) + mapping.toLower(word.substr(head));
}

} // namespace

std::u16string ConvertToCapital(std::u16string_view text, const CaseMapping& mapping) {
    return mapping.toUpper(text);
}

std::u16string ConvertToProper(std::u16string_view text, const CaseMapping& mapping) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (isWordSeparator(text[pos])) {
            result += text[pos++];
            continue;
        }
        // Punctuation does not end a word: "jean-luc PICARD" becomes "Jean-luc Picard".
        std::size_t end = pos;
        while (end < text.size() && !isWordSeparator(text[end]))
            ++end;
        result += properWord(text.substr(pos, end - pos), mapping);
        pos = end;
    }
    return result;
}

} // namespace tessel
