/*
 * Looks up the other site's numbered choices: "1" gives the first name, while 0, a number past the
 * end or unreadable text gives nullptr.
 */
#include "other_choices.h"

#include "text.h"

namespace quillmoor::localsite {

std::span<const std::string_view> kindsOffered() {
    return subCategoriesOf("for sale / wanted");
}

const std::string_view* numbered(std::span<const std::string_view> names, std::string_view number) {
    const auto place = writtenNumber(number);
    if (!place || *place == 0 || *place > names.size())
        return nullptr;
    return &names[*place - 1];
}

} // namespace quillmoor::localsite
