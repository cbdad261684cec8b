// A selector written in a user's flow file: read, and tried on an element.
#include "element_selector.h"

#include "document.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class AnyElement final : public quillmoor::Element {
public:
    std::string tagName() const override { return "A"; }
    std::string name() const override { return "n"; }
    std::string innerHTML() const override { return {}; }
    std::string href() const override { return "http://site/d/1.html"; }
    std::string value() const override { return "v"; }
    std::string type() const override { return {}; }
    void setValue(const std::string&) override {}
    void click() override {}
    void chooseFile(const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto selector = quillmoor::parseElementSelector(text))
        (void)quillmoor::selects(*selector, AnyElement());
    return 0;
}
