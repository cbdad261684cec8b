#pragma once

#include <cstddef>
#include <expat.h>
#include <optional>
#include <string>

namespace quillmoor::uno {

// Well-formedness of one XML part, fed as it is unpacked. The office reads a
// sheet whose XML breaks off as far as it goes and says nothing.
class XmlCheck {
public:
    // What a reader of the part's elements hands expat. With it, names come
    // as the namespace, a blank and the local name: prefixes are the writer's choice.
    struct Elements {
        void* data;
        XML_StartElementHandler start;
        XML_EndElementHandler end;
    };

    XmlCheck();
    explicit XmlCheck(const Elements& elements);
    ~XmlCheck();
    XmlCheck(const XmlCheck&) = delete;
    XmlCheck& operator=(const XmlCheck&) = delete;

    void feed(const unsigned char* data, std::size_t length);
    // Nothing when the part was well-formed, else where and why it is not.
    std::optional<std::string> finish();

private:
    void parse(const char* data, int length, XML_Bool last);

    XML_Parser parser_;
    bool ok_ = true;
};

} // namespace quillmoor::uno
