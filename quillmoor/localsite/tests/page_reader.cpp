/*
 * Reads links, forms, frame sources and titles out of HTML with regular expressions, and encodes
 * form fields for sending. No tree is built: a reader finds a start tag, then searches from there
 * for the end tag, ignoring case. Attribute values and textarea text come back decoded, while the
 * inside of a link or title stays raw markup, so names must go through markupOf before they are
 * compared with it.
 */
#include "page_reader.h"

#include "text/utf_convert.h"

#include <regex>

namespace localsite_test {
namespace {

// The tag and attribute patterns use these flags; the entity pattern does not, so "&AMP;" is left
// as it stands.
const auto kFlags = std::regex::icase | std::regex::ECMAScript;

// The parser turns raw CR LF and lone CR into LF before anything else.
std::string parsedText(std::string_view raw) {
    // Line breaks are settled before entities are decoded, so a CR written as "&#13;" survives.
    // For "a\r\nb\rc" the first CR is skipped because its LF follows, the second becomes an LF,
    // and the result is "a\nb\nc".
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r')
            out += raw[i];
        else if (i + 1 == raw.size() || raw[i + 1] != '\n')
            out += '\n';
    }
    return decodeEntities(out);
}

std::string attribute(const std::string& tag, std::string_view name) {
    // Only values in double quotes are seen. The name is matched from its first letter, so
    // data-name is read whole and not mistaken for name.
    static const std::regex attr(R"re(([A-Za-z][\w-]*)\s*=\s*"([^"]*)")re", kFlags);
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attr); it != std::sregex_iterator();
         ++it)
        if (upper((*it)[1].str()) == upper(name))
            return parsedText((*it)[2].str());
    // An absent attribute and an empty one look the same to the caller.
    return {};
}

std::size_t findNoCase(const std::string& text, std::string_view what, std::size_t from) {
    // The position also holds in the original text, because upper changes bytes in place and never
    // the length.
    return upper(text).find(upper(what), from);
}

} // namespace

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::vector<Link> linksOf(const std::string& html) {
    static const std::regex open(R"(<a\s[^>]*>)", kFlags);
    std::vector<Link> links;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), open);
         it != std::sregex_iterator(); ++it) {
        const std::size_t innerStart = static_cast<std::size_t>(it->position() + it->length());
        const std::size_t close = findNoCase(html, "</a>", innerStart);
        // With no end tag after this link there can be none after a later one either, so the
        // search stops.
        if (close == std::string::npos)
            break;
        links.push_back(
            {attribute(it->str(), "href"), html.substr(innerStart, close - innerStart)});
    }
    return links;
}

std::optional<Link> firstLinkContaining(const std::string& html, std::string_view text) {
    return firstLinkContaining(linksOf(html), text);
}

// Takes the first match in page order, by containment: "Austin" also matches a link reading "post
// to Austin". The text is compared with raw markup, so "baby & kid stuff" has to be given as "baby
// &amp; kid stuff".
std::optional<Link> firstLinkContaining(const std::vector<Link>& links, std::string_view text) {
    for (const auto& link : links)
        if (upper(link.inner).find(upper(text)) != std::string::npos)
            return link;
    return std::nullopt;
}

std::vector<Form> formsOf(const std::string& html) {
    static const std::regex open(R"(<form\b[^>]*>)", kFlags);
    static const std::regex control(R"(<(input|textarea)\b[^>]*>)", kFlags);
    std::vector<Form> forms;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), open);
         it != std::sregex_iterator(); ++it) {
        Form form{upper(attribute(it->str(), "method")), attribute(it->str(), "action"), {}};
        const std::size_t start = static_cast<std::size_t>(it->position() + it->length());
        const std::size_t end = findNoCase(html, "</form>", start);
        // If the end tag is missing, end is npos and the length is huge; substr then cuts it to
        // the rest of the page.
        const std::string body = html.substr(start, end - start);
        for (auto c = std::sregex_iterator(body.begin(), body.end(), control);
             c != std::sregex_iterator(); ++c) {
            // Controls keep their page order. A textarea has its value replaced below by the text
            // between its tags.
            Control item{upper((*c)[1].str()) == "TEXTAREA" ? "textarea" : "input",
                         attribute(c->str(), "type"), attribute(c->str(), "name"),
                         attribute(c->str(), "value")};
            if (item.tag == "textarea") {
                const std::size_t from = static_cast<std::size_t>(c->position() + c->length());
                std::string text = body.substr(from, findNoCase(body, "</textarea>", from) - from);
                // The parser drops one line break right after the start tag.
                if (text.starts_with("\n"))
                    text.erase(0, 1);
                item.value = parsedText(text);
            }
            form.controls.push_back(std::move(item));
        }
        forms.push_back(std::move(form));
    }
    return forms;
}

std::vector<std::string> iframeSources(const std::string& html) {
    static const std::regex frame(R"(<iframe\b[^>]*>)", kFlags);
    std::vector<std::string> sources;
    // A frame without src still adds an empty string, so the list has one entry per frame.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), frame);
         it != std::sregex_iterator(); ++it)
        sources.push_back(attribute(it->str(), "src"));
    return sources;
}

std::string titleOf(const std::string& html) {
    const std::size_t start = findNoCase(html, "<title>", 0);
    if (start == std::string::npos)
        return {};
    const std::size_t end = findNoCase(html, "</title>", start);
    // 7 is the length of "<title>". In "<title>Austin</title>" the end tag is at 13, so 13 - 0 - 7
    // leaves the six letters.
    return html.substr(start + 7, end - start - 7);
}

std::string markupOf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// Decodes in a single pass, so "&amp;lt;" becomes "&lt;" and no further. Entities outside the
// pattern stay as written.
std::string decodeEntities(std::string_view text) {
    static const std::regex entity(R"(&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|lt|gt|quot|apos);)");
    std::string out;
    // The regex iterators point into this copy, which has to live as long as the loop.
    const std::string input(text);
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(input.begin(), input.end(), entity);
         it != std::sregex_iterator(); ++it) {
        out += input.substr(last, static_cast<std::size_t>(it->position()) - last);
        // Numeric names keep their "#": "#x41" is cut to "41" and read as hexadecimal, "#65" to
        // "65" and read as decimal, and both give "A".
        const std::string name = (*it)[1].str();
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name[1] == 'x' || name[1] == 'X')
            text::appendUtf8(out, static_cast<char32_t>(std::stoul(name.substr(2), nullptr, 16)));
        else
            text::appendUtf8(out, static_cast<char32_t>(std::stoul(name.substr(1))));
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    return out + input.substr(last);
}

std::string encodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto encode = [](const std::string& text) {
        // Browsers send every line break as CR LF.
        std::string lines;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n')
                lines += "\r\n";
            else
                lines += text[i];
            // Skips the LF of a CR LF pair already written, so the pair is sent once and not as
            // two breaks.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
        std::string out;
        for (const char c : lines) {
            // Unsigned, because a negative char would shift to a negative index into kHex. The
            // byte 0xC3 gives "%C3".
            const auto byte = static_cast<unsigned char>(c);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '*' || c == '-' || c == '.' || c == '_') {
                out += c;
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
        }
        return out;
    };
    std::string body;
    for (const auto& [name, value] : fields) {
        // Even a field with empty name and value writes "=", so the body is empty only before the
        // first field.
        if (!body.empty())
            body += '&';
        body += encode(name) + '=' + encode(value);
    }
    return body;
}

} // namespace localsite_test
