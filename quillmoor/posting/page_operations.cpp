#include "page_operations.h"

#include "page_text.h"

namespace quillmoor {
namespace {

bool isFieldTag(const std::string& upperTag) {
    return upperTag == "INPUT" || upperTag == "TEXTAREA";
}

} // namespace

PageOperations::PageOperations(PostingState& state, BrowserPane& browser,
                               const CaseMapping& upperCase, ActivityReport report)
    : state_(state), browser_(browser), upperCase_(upperCase), report_(std::move(report)) {}

bool PageOperations::walk(const std::function<bool(Element&)>& visit) {
    Document& document = state_.docPage();
    // The count is read once: elements a click adds are not visited.
    const int count = document.length();
    for (int position = 0; position < count; ++position) {
        Element* element = document.item(position);
        if (element != nullptr && visit(*element))
            return true;
    }
    return false;
}

std::string PageOperations::upper(std::string_view text) const {
    return upperCase_.toUpper(text);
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

bool PageOperations::FollowLink(std::string_view text) {
    const std::string wanted = upper(text);
    Element* link = nullptr;
    walk([&](Element& element) {
        if (upper(element.tagName()) != "A")
            return false;
        // Empty markup contains nothing, not even the empty text.
        const std::string inner = element.innerHTML();
        if (inner.empty())
            return false;
        // The markup as it stands, or with its character references decoded,
        // so that "baby & kid stuff" finds the link whose markup reads "&amp;".
        const bool found =
            upper(inner).find(wanted) != std::string::npos ||
            (inner.find('&') != std::string::npos &&
             upper(decodeCharacterReferences(inner)).find(wanted) != std::string::npos);
        if (!found)
            return false;
        link = &element;
        return true;
    });
    if (link == nullptr)
        return false;
    const std::string address = link->href();
    const std::string scheme = upper(std::string_view(address).substr(0, 8));
    if (!scheme.starts_with("HTTP://") && !scheme.starts_with("HTTPS://")) {
        report("ignored link " + std::string(text) + " (not a web address)");
        return false;
    }
    browser_.navigate(address);
    report("followed link " + std::string(text));
    return true;
}

bool PageOperations::SetFieldValue(std::string_view fieldName, const std::string& value) {
    const std::string wanted = upper(fieldName);
    bool set = false;
    walk([&](Element& element) {
        if (isFieldTag(upper(element.tagName())) && upper(element.name()) == wanted) {
            if (Element* target = namedElement(fieldName)) {
                target->setValue(value);
                report("set " + std::string(fieldName));
                set = true;
            }
        }
        return false;
    });
    return set;
}

bool PageOperations::PressButton(std::string_view text, ButtonLookup lookup) {
    const std::string wanted = upper(text);
    bool pressed = false;
    walk([&](Element& element) {
        if (upper(element.tagName()) != "INPUT")
            return false;
        Element* target = nullptr;
        if (lookup == ButtonLookup::ByCaption && upper(element.value()) == wanted)
            target = &element;
        else if (lookup == ButtonLookup::ByName && upper(element.name()) == wanted)
            target = namedElement(text);
        if (target != nullptr) {
            target->click();
            report("pressed " + std::string(text));
            pressed = true;
        }
        return false;
    });
    return pressed;
}

bool PageOperations::HasNoVerificationWord() {
    return !HoldsInputNamed("verificationWord");
}

bool PageOperations::HoldsInputNamed(std::string_view name) {
    const std::string wanted = upper(name);
    return walk([&](Element& element) {
        return upper(element.tagName()) == "INPUT" && upper(element.name()) == wanted;
    });
}

bool PageOperations::UploadFile(const std::string& path) {
    return walk([&](Element& element) {
        if (upper(element.tagName()) != "INPUT" || element.type() != "file")
            return false;
        element.chooseFile(path);
        report("chose " + path);
        return true;
    });
}

} // namespace quillmoor
