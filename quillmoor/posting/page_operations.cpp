#include "page_operations.h"

#include "page_text.h"

#include <algorithm>
#include <limits>

namespace quillmoor {
namespace {

bool isFieldTag(const std::string& upperTag) {
    return upperTag == "INPUT" || upperTag == "TEXTAREA";
}

bool isWebAddress(std::string_view address) {
    const std::string upper = toUpperText(address.substr(0, 8));
    return upper.starts_with("HTTP://") || upper.starts_with("HTTPS://");
}

std::int16_t cursorAt(int position) {
    return static_cast<std::int16_t>(
        std::min(position, int{std::numeric_limits<std::int16_t>::max()}));
}

} // namespace

PageOperations::PageOperations(PostingState& state, BrowserPane& browser, ActivityReport report)
    : state_(state), browser_(browser), report_(std::move(report)) {}

bool PageOperations::walk(const std::function<bool(Element&)>& visit) {
    Document& document = state_.docPage();
    const int count = document.length();
    state_.intElementIndex = 0;
    for (int position = 0; position < count; ++position) {
        state_.intElementIndex = cursorAt(position);
        Element* element = document.item(position);
        if (element != nullptr && visit(*element))
            return true;
    }
    state_.intElementIndex = cursorAt(count);
    return false;
}

Element* PageOperations::namedElement(std::string_view name) {
    // A shared name gives a group; the first of it in document order is used.
    const auto elements = state_.docPage().namedItems(std::string(name));
    return elements.empty() ? nullptr : elements.front();
}

void PageOperations::report(const std::string& activity) const {
    if (report_)
        report_(activity);
}

void PageOperations::FollowLink(std::string_view text) {
    const std::string wanted = toUpperText(text);
    Element* link = nullptr;
    walk([&](Element& element) {
        if (toUpperText(element.tagName()) != "A")
            return false;
        // Empty markup contains nothing, not even the empty text.
        const std::string markup = toUpperText(element.innerHTML());
        if (markup.empty() || markup.find(wanted) == std::string::npos)
            return false;
        link = &element;
        return true;
    });
    if (link == nullptr)
        return;
    const std::string address = link->href();
    if (!isWebAddress(address)) {
        report("ignored link " + std::string(text) + " (not a web address)");
        return;
    }
    browser_.navigate(address);
    report("followed link " + std::string(text));
}

void PageOperations::SetFieldValue(std::string_view fieldName, const std::string& value) {
    const std::string wanted = toUpperText(fieldName);
    walk([&](Element& element) {
        if (isFieldTag(toUpperText(element.tagName())) && toUpperText(element.name()) == wanted) {
            if (Element* target = namedElement(fieldName)) {
                target->setValue(value);
                report("set " + std::string(fieldName));
            }
        }
        return false;
    });
}

void PageOperations::PressButton(std::string_view text, bool byValue) {
    const std::string wanted = toUpperText(text);
    walk([&](Element& element) {
        if (toUpperText(element.tagName()) != "INPUT")
            return false;
        if (byValue && toUpperText(element.value()) == wanted) {
            element.click();
            report("pressed " + std::string(text));
        } else if (!byValue && toUpperText(element.name()) == wanted) {
            if (Element* target = namedElement(text)) {
                target->click();
                report("pressed " + std::string(text));
            }
        }
        return false;
    });
}

bool PageOperations::HasNoVerificationWord() {
    return !walk([](Element& element) {
        return toUpperText(element.tagName()) == "INPUT" &&
               toUpperText(element.name()) == "VERIFICATIONWORD";
    });
}

} // namespace quillmoor
