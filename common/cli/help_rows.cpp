#include "cli/help_rows.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace cli {
namespace {

constexpr std::size_t kWidth = 79;
constexpr std::string_view kIndent = "  ";
constexpr std::string_view kRowsMarker = ".\\\" @ROWS@";

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, end - start));
        start = end + separator.size();
    }
}

// Lines of at most `width` characters, broken at blanks; a word longer than
// the width stands alone on its line.
std::vector<std::string> wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines(1);
    for (const std::string& word : split(text, " ")) {
        if (word.empty())
            continue;
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
            lines.emplace_back();
        if (!lines.back().empty())
            lines.back() += ' ';
        lines.back() += word;
    }
    return lines;
}

// A term's lines within the width: a list breaks after its commas.
std::vector<std::string> termLines(std::string_view term) {
    std::vector<std::string> lines(1);
    const auto items = split(term, ", ");
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
        if (!lines.back().empty() &&
            kIndent.size() + lines.back().size() + 1 + item.size() > kWidth)
            lines.emplace_back();
        if (!lines.back().empty())
            lines.back() += ' ';
        lines.back() += item;
    }
    return lines;
}

std::string escapeRoff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// A term breaks only after its commas: never between an option and its value.
std::string spacesHeld(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        out += text[i] == ' ' && (i == 0 || text[i - 1] != ',') ? "\\ " : std::string(1, text[i]);
    return out;
}

bool isPlaceholder(std::string_view word) {
    bool letter = false;
    for (const char c : word) {
        if (std::islower(static_cast<unsigned char>(c)))
            return false;
        letter = letter || std::isupper(static_cast<unsigned char>(c));
    }
    return letter;
}

bool isTyped(std::string_view word) {
    if (word.empty())
        return false;
    for (const char c : word)
        if (!std::islower(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)) && c != '-')
            return false;
    return true;
}

// Words of names, digits and dashes, or of placeholders; what is between
// them ("[", "|", ", ", "...") stays in the roman face.
std::string termRoff(std::string_view term) {
    std::string out;
    std::size_t i = 0;
    const auto isWordChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    };
    while (i < term.size()) {
        std::size_t end = i;
        const bool word = isWordChar(term[i]);
        while (end < term.size() && isWordChar(term[end]) == word)
            ++end;
        const std::string_view piece = term.substr(i, end - i);
        if (word && isPlaceholder(piece))
            out += "\\fI" + escapeRoff(piece) + "\\fR";
        else if (word && isTyped(piece))
            out += "\\fB" + escapeRoff(piece) + "\\fR";
        else
            out += spacesHeld(escapeRoff(piece));
        i = end;
    }
    return out;
}

// The text with the options it names in bold, as a manual page shows them.
std::string textRoff(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool startsOption =
            text.compare(i, 2, "--") == 0 && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '(') &&
            i + 2 < text.size() && std::islower(static_cast<unsigned char>(text[i + 2]));
        if (!startsOption) {
            out += escapeRoff(text.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t end = i + 2;
        while (end < text.size() &&
               (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-'))
            ++end;
        out += "\\fB" + escapeRoff(text.substr(i, end - i)) + "\\fR";
        i = end;
    }
    // A line of text that starts with a dot or a quote would be read as a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

} // namespace

std::string helpRows(std::span<const HelpRow> rows, std::size_t column) {
    std::string out;
    const std::string margin(column, ' ');
    for (const HelpRow& row : rows) {
        const auto terms = termLines(row.term);
        for (std::size_t i = 0; i + 1 < terms.size(); ++i)
            out += std::string(kIndent) + terms[i] + "\n";
        std::string line = std::string(kIndent) + terms.back();
        const auto texts = wrap(row.text, kWidth - column);
        std::size_t first = 0;
        if (line.size() < column && !texts.front().empty()) {
            out += line + std::string(column - line.size(), ' ') + texts.front() + "\n";
            first = 1;
        } else {
            out += line + "\n";
        }
        for (std::size_t i = first; i < texts.size(); ++i)
            if (!texts[i].empty())
                out += margin + texts[i] + "\n";
    }
    return out;
}

std::string manualRows(std::span<const HelpRow> rows) {
    std::string out;
    for (const HelpRow& row : rows)
        out += ".TP\n" + termRoff(row.term) + "\n" + textRoff(row.text) + "\n";
    return out;
}

int writeManualPage(int argc, char** argv, std::string_view rows) {
    if (argc != 3) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "manual-page") << " SOURCE TARGET\n";
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::ostringstream page;
    bool placed = false;
    for (std::string line; std::getline(source, line);) {
        if (line == kRowsMarker) {
            page << rows;
            placed = true;
        } else {
            page << line << '\n';
        }
    }
    if (!placed) {
        std::cerr << argv[1] << ": no line " << kRowsMarker << " to put the rows at\n";
        return 1;
    }
    std::ofstream target(argv[2], std::ios::binary | std::ios::trunc);
    target << page.str();
    target.close();
    if (!target) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}

std::string usageError(std::string_view program, std::string_view arguments,
                       std::string_view problem) {
    std::string text;
    if (!problem.empty())
        text.append(program).append(": ").append(problem).append("\n");
    return text.append("usage: ")
        .append(program)
        .append(" ")
        .append(arguments)
        .append(" (")
        .append(program)
        .append(" --help tells more)\n");
}

} // namespace cli
