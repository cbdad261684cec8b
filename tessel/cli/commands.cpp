#include "commands.h"

#include "automation/automation_error.h"
#include "case_conversion.h"
#include "checked_integer.h"
#include "cli/help_rows.h"
#include "icu_case_mapping.h"
#include "key_filters.h"
#include "number_to_text.h"
#include "printer_codes.h"
#include "remove_enters.h"
#include "report_columns.h"
#include "suite_version.h"
#include "text/line_reader.h"
#include "text/utf_convert.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <vector>

namespace tessel::cli {
namespace {

using Args = std::span<const std::string_view>;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsageLine = "usage: tessel COMMAND [ARGS]\n\n";
constexpr std::string_view kUsageEnd =
    "\n"
    "Results go to standard output exactly, trailing blanks included. An error prints\n"
    "\"error N: Description\" to standard error and exits 1; bad arguments exit 2.\n";

std::string usageText();

// Writes by length, so a zero character or a printer control code goes out like any other byte.
// The bytes stay in the stdio buffer until somebody flushes.
void write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void writeLine(std::u16string_view text) {
    write(text::toUtf8(text));
    write("\n");
}

// Parses into 64 bits first, so that 2147483648 is still read correctly and then refused by the
// range test. The test on stop refuses trailing characters, as in "12x". from_chars takes neither
// a leading blank nor a plus sign, so " 5" and "+5" give no value either.
std::optional<std::int32_t> toInteger32(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || value < INT32_MIN ||
        value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t parseInteger32(std::string_view text) {
    const auto value = toInteger32(text);
    if (!value)
        throw UsageError{"not a 32-bit whole number: '" + std::string(text) + "'"};
    return *value;
}

// Integer parameters are 16-bit: a 32-bit value outside that range is the
// component's overflow error, as an automation host would raise it.
std::int16_t parseInteger16(std::string_view text) {
    // Two kinds of failure can leave here: "abc" is a UsageError and exits 2, while 40000 parses
    // as 32 bits and then fails the narrowing, which exits 1.
    return toInteger16(parseInteger32(text));
}

// Input past this cannot be a number, however it is padded with blanks.
constexpr std::size_t kNumberLineLimit = 4096;
// A bad line is quoted this far: enough to find it, not a whole long line.
constexpr std::size_t kQuotedBytes = 80;
constexpr std::size_t kOutputBuffer = 1 << 20;

std::string quoted(std::string_view line) {
    if (line.size() <= kQuotedBytes)
        return "'" + std::string(line) + "'";
    return "'" + std::string(line.substr(0, kQuotedBytes)) + "'...";
}

// The carriage return is stripped at the end only, which makes lines ending in CR LF work. A line
// of blanks becomes empty, and toInteger32 refuses that.
std::string_view trimLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

// One result per line as the lines come, so that an endless input streams
// through in bounded memory; results go out whenever the input may wait.
int numberToTextBatch() {
    std::string out;
    out.reserve(kOutputBuffer);
    // Both steps are needed: write only hands the text to stdio, and fflush sends it on to a
    // reader that may be waiting for it.
    const auto flush = [&out] {
        write(out);
        out.clear();
        std::fflush(stdout);
    };
    text::LineReader lines(STDIN_FILENO, kNumberLineLimit, flush);
    std::size_t lineNumber = 0;
    while (const auto line = lines.next()) {
        ++lineNumber;
        const std::string_view number = trimLine(line->text);
        // A line marked too long is never parsed, even if the text at hand would read as a number.
        const auto value = line->tooLong ? std::nullopt : toInteger32(number);
        if (!value) {
            // The results of the good lines before this one are still in out, which the throw
            // destroys, so they have to go out first.
            flush();
            const std::string problem =
                line->tooLong ? "longer than " + std::to_string(kNumberLineLimit) + " bytes: "
                              : "not a 32-bit whole number: ";
            throw UsageError{"line " + std::to_string(lineNumber) + ": " + problem +
                             quoted(line->tooLong ? line->text : number)};
        }
        appendNumberToText(*value, out);
        out += '\n';
        // Flushes once more than 1,048,320 bytes are waiting, which leaves 256 bytes of the
        // reserved space as headroom for the next line.
        if (out.size() > kOutputBuffer - 256)
            flush();
    }
    flush();
    return 0;
}

int numberToText(Args args) {
    if (args.empty())
        return numberToTextBatch();
    std::vector<std::int32_t> numbers;
    // All arguments are parsed before the first result is printed, so "number-to-text 5 x" prints
    // no result at all.
    for (const auto arg : args)
        numbers.push_back(parseInteger32(arg));
    for (const auto number : numbers)
        writeLine(NumberToText(number));
    return 0;
}

// At most this much input: 4 bytes make at least one UTF-16 code unit, so any
// more is past RemoveEnters' 32,767 units, and one byte more is enough for it
// to raise its overflow error.
constexpr std::size_t kRemoveEntersInput = 4 * 32'767 + 1;

std::string readAtMost(int fd, std::size_t limit) {
    std::string data(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        // A pipe may deliver less than was asked for, so reading goes on until the limit or the
        // end of input. A call interrupted by a signal is repeated; errno is looked at only after
        // a negative result, since it means nothing when n is 0.
        const ssize_t n = ::read(fd, data.data() + got, limit - got);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    data.resize(got);
    return data;
}

int removeEnters(Args) {
    // No line break is added here, unlike writeLine: the output is exactly the converted input.
    write(text::toUtf8(RemoveEnters(text::toUtf16(readAtMost(STDIN_FILENO, kRemoveEntersInput)))));
    return 0;
}

using TextFunction = std::function<std::u16string(std::u16string_view)>;

// The handler keeps its own copy of function because it lives on in the command table. It uses
// args[0] unchecked, so its row must demand at least one argument.
std::function<int(Args)> textCommand(TextFunction function) {
    return [function](Args args) {
        writeLine(function(text::toUtf16(args[0])));
        return 0;
    };
}

std::function<int(Args)> columnCommand(std::int16_t (*function)(std::u16string_view,
                                                                std::int16_t)) {
    // The width is parsed before the text is touched, so a bad width is the error reported. The
    // row must demand two arguments.
    return [function](Args args) {
        const std::int16_t width = parseInteger16(args[1]);
        write(std::to_string(function(text::toUtf16(args[0]), width)) + "\n");
        return 0;
    };
}

std::function<int(Args)> keyCommand(std::int16_t (*filter)(std::int16_t)) {
    return [filter](Args args) {
        write(std::to_string(filter(parseInteger16(args[0]))) + "\n");
        return 0;
    };
}

struct Command {
    std::string_view name;
    // What --help shows after the name, and what the command does.
    std::string_view arguments;
    std::string_view help;
    std::size_t minArgs;
    std::size_t maxArgs;
    std::function<int(Args)> handler;
    // Accepted as well, not shown.
    std::string_view alias = {};
};

// Built on first use, so only the capital and proper commands ever construct the mapping.
const IcuCaseMapping& caseMapping() {
    static const IcuCaseMapping mapping;
    return mapping;
}

int help(Args) {
    write(usageText());
    return 0;
}

int version(Args) {
    write(suite::versionLine("tessel"));
    return 0;
}

// Every command, in the order --help lists them.
const std::vector<Command>& commands() {
    constexpr std::size_t kAny = SIZE_MAX;
    static const std::vector<Command> table = {
        {"number-to-text", "[N ...]",
         "N in words (Indian grouping); without N, one number per line from standard input, one "
         "result per line",
         0, kAny, numberToText},
        {"capital", "TEXT", "TEXT in upper case (case rules of the default locale)", 1, 1,
         textCommand([](auto text) { return ConvertToCapital(text, caseMapping()); })},
        {"proper", "TEXT", "TEXT in proper case", 1, 1,
         textCommand([](auto text) { return ConvertToProper(text, caseMapping()); })},
        {"remove-enters", "", "standard input with every line break as two spaces", 0, 0,
         removeEnters},
        {"bold", "TEXT", "TEXT between the printer's bold on and off codes (ESC E, ESC F)", 1, 1,
         textCommand(PrintingBold)},
        {"large", "TEXT", "the printer's double-width code (SO), then TEXT", 1, 1,
         textCommand(PrintingLarge)},
        {"center-pos", "TEXT WIDTH", "start column that centres TEXT on a line of WIDTH", 2, 2,
         columnCommand(ReportCenterPos)},
        {"right-pos", "TEXT WIDTH", "start column that right-aligns TEXT on a line of WIDTH", 2, 2,
         columnCommand(ReportRightPos)},
        {"allow-numeric", "CODE", "CODE if a numeric field accepts that key, else 0", 1, 1,
         keyCommand(AllowOnlyNumric)},
        {"allow-phone", "CODE", "CODE if a telephone field accepts that key, else 0", 1, 1,
         keyCommand(AllowPhoneNos)},
        {"--help", "", "print this text and exit", 0, kAny, help, "-h"},
        {"--version", "", "print the version and exit", 0, kAny, version},
    };
    return table;
}

std::string usageText() {
    constexpr std::size_t kTextColumn = 27;
    return std::string(kUsageLine) + ::cli::helpRows(helpRows(), kTextColumn) +
           std::string(kUsageEnd);
}

int usage(std::string_view problem) {
    std::fflush(stdout);
    std::cerr << ::cli::usageError("tessel", "COMMAND [ARGS]", problem);
    return kExitUsage;
}

} // namespace

std::vector<::cli::HelpRow> helpRows() {
    std::vector<::cli::HelpRow> rows;
    for (const auto& command : commands())
        rows.push_back({command.arguments.empty()
                            ? std::string(command.name)
                            : std::string(command.name) + " " + std::string(command.arguments),
                        std::string(command.help)});
    return rows;
}

int run(Args args) {
    if (args.empty())
        return usage("no command given");
    for (const auto& command : commands()) {
        if (command.name != args[0] && (command.alias.empty() || command.alias != args[0]))
            continue;
        const Args rest = args.subspan(1);
        if (rest.size() < command.minArgs || rest.size() > command.maxArgs)
            return usage("wrong number of arguments for " + std::string(command.name));
        try {
            const int code = command.handler(rest);
            std::fflush(stdout);
            return code;
        } catch (const UsageError& error) {
            return usage(error.message);
        } catch (const automation::AutomationError& error) {
            std::fflush(stdout);
            std::cerr << "error " << error.number() << ": " << error.description() << "\n";
            return kExitFailure;
        }
    }
    return usage("unknown command '" + std::string(args[0]) + "'");
}

} // namespace tessel::cli
