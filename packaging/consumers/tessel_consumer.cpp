// Built by scripts/check-packages.sh against the unpacked tessel package alone
// (its headers, libtessel.a and tessel.pc): the installed library links.
#include "icu_case_mapping.h"
#include "number_to_text.h"

#include <cstdio>
#include <string>

int main() {
    std::string words;
    tessel::appendNumberToText(100000, words);
    const std::u16string upper = tessel::IcuCaseMapping().toUpper(u"lakh");
    std::printf("%s\n", words.c_str());
    return words == "One Lakh " && upper == u"LAKH" ? 0 : 1;
}
