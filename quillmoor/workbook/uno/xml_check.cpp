/*
 * Runs an XML part through expat piece by piece and remembers whether it failed. feed and finish
 * both go through parse, which does nothing more after the first error, so the parser still holds
 * that error's line and reason for finish. The caller feeds the bytes in order and calls finish
 * once at the end.
 */
#include "xml_check.h"

#include <algorithm>

namespace quillmoor::uno {

XmlCheck::XmlCheck() : parser_(XML_ParserCreate(nullptr)) {}

XmlCheck::XmlCheck(const Elements& elements) : parser_(XML_ParserCreateNS(nullptr, ' ')) {
    if (!parser_)
        return;
    XML_SetUserData(parser_, elements.data);
    XML_SetElementHandler(parser_, elements.start, elements.end);
}

XmlCheck::~XmlCheck() {
    if (parser_)
        XML_ParserFree(parser_);
}

void XmlCheck::feed(const unsigned char* data, std::size_t length) {
    // XML_Parse takes an int length, so large input is cut: 2.5 MiB goes in as 1, 1 and 0.5 MiB.
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t done = 0; ok_ && done < length; done += kChunk) {
        const auto size = static_cast<int>(std::min(kChunk, length - done));
        parse(reinterpret_cast<const char*>(data + done), size, XML_FALSE);
    }
}

std::optional<std::string> XmlCheck::finish() {
    // The empty last call tells expat the input is over, which exposes a part that breaks off.
    parse(nullptr, 0, XML_TRUE);
    if (ok_)
        return std::nullopt;
    return "is not well-formed XML (line " + std::to_string(XML_GetCurrentLineNumber(parser_)) +
           ": " + XML_ErrorString(XML_GetErrorCode(parser_)) + ")";
}

void XmlCheck::parse(const char* data, int length, XML_Bool last) {
    // Without memory for a parser the part goes unjudged, as unusual parts do.
    if (parser_ && ok_ && XML_Parse(parser_, data, length, last) != XML_STATUS_OK)
        ok_ = false;
}

} // namespace quillmoor::uno
