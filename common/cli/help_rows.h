#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A command's options or commands as it declares them, one row each. The same
// rows print --help and the manual page's list, so the two cannot drift apart.
namespace cli {

struct HelpRow {
    // What is typed: "--sheet N", "create-dsn NAME FILE [--user U]". Upper-case
    // words are placeholders, words of lower case and dashes are typed as they are.
    std::string term;
    // What it does: one paragraph, wrapped where it is printed.
    std::string text;
};

// The rows as --help prints them: each term after two blanks and its text from
// `column` on, within 79 columns. A term too long for that column has its text
// start on the next line; a term that is a list ("--a N, --b N") wraps after a comma.
std::string helpRows(std::span<const HelpRow> rows, std::size_t column);

// The same rows as a manual page's tagged paragraphs (.TP): names bold,
// placeholders italic, text as it is with roff's special characters escaped.
std::string manualRows(std::span<const HelpRow> rows);

// What a usage error prints on standard error: the problem, then one line that
// says how the command is called and where its options are told, so the
// problem does not scroll away under the whole --help text:
// "tessel: unknown command 'x'\nusage: tessel COMMAND [ARGS] (tessel --help tells more)\n".
std::string usageError(std::string_view program, std::string_view arguments,
                       std::string_view problem);

// The main of a program that writes a manual page at build time: arguments
// SOURCE TARGET; SOURCE's line `.\" @ROWS@` becomes `rows`, the rest is copied.
int writeManualPage(int argc, char** argv, std::string_view rows);

} // namespace cli
