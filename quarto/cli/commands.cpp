/*
 * Turns one command line into calls on the database component or the driver registry, and into an
 * exit code. The run function looks up the first argument in the table of commands, parses the
 * rest against that row's options, checks the number of positional arguments and calls the row's
 * function, which may therefore index them without a test. The same table yields the --help text
 * and the rows of the manual page. Bad arguments travel as UsageError and the component's errors
 * as AutomationError; run catches both and turns them into exit codes 2 and 1.
 */
#include "commands.h"

#include "automation/automation_error.h"
#include "cli/help_rows.h"
#include "cls_database.h"
#include "driver_registry.h"
#include "driver_table.h"
#include "dynamic_installer.h"
#include "ini_line.h"
#include "odbc_data_access.h"
#include "suite_version.h"
#include "text/line_reader.h"
#include "text/utf_convert.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quarto::cli {
namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsageLine = "usage: quarto COMMAND [ARGS]\n\n";
constexpr std::string_view kUsageEnd =
    "\n"
    "DSN_OR_STRING is a data source name, or an ODBC connection string when it\n"
    "holds '='. --password-stdin reads the password from the first line of\n"
    "standard input. Options may stand anywhere; after \"--\" every argument is\n"
    "taken as it is. Drivers and system data sources come from the folder that\n"
    "ODBCSYSINI names, user data sources from the file that ODBCINI names.\n"
    "\n"
    "Messages go to standard error. Exit status: 0 done, 1 the operation failed,\n"
    "2 bad arguments.\n";

// Messages go to standard error as one line each; the line break the message
// box shows between number and description becomes ": ".
class StderrNotifier final : public Notifier {
public:
    void showMessage(const std::u16string& text, const std::u16string& caption) override {
        std::u16string line = caption + u": ";
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Near the end compare sees only what is left of the text, so a last lone CR does not
            // match and is copied. With the caption "Quarto", the text "5", CR, LF, "No" becomes
            // "Quarto: 5: No".
            if (text.compare(i, 2, u"\r\n") == 0) {
                line += u": ";
                // The pair is two units long: this steps onto the LF and the loop's own step
                // passes it.
                ++i;
            } else {
                line += text[i];
            }
        }
        std::cerr << text::toUtf8(line) << '\n';
        ++shown;
    }

    // Lets createDsn tell a refusal that already showed a message from a silent one, which it must
    // explain itself.
    int shown = 0;
};

void tell(const std::string& message) {
    std::cerr << "Quarto: " << message << '\n';
}

void tell(const automation::AutomationError& error) {
    tell(std::to_string(error.number()) + ": " + error.description());
}

// The arguments of one command: options by name, the rest in order.
struct Arguments {
    // These are views into the text given to run, not copies, so they are valid only while the
    // caller keeps that text.
    std::vector<std::string_view> positional;
    // A repeated option keeps its last value, since parse assigns by name.
    std::map<std::string_view, std::string_view> values;
    std::set<std::string_view> flags;
};

// An option of a command: a switch, or one that takes the next argument.
struct OptionRow {
    // Written with its dashes and compared with the whole argument, so "--user=ann" does not match
    // "--user" and is refused as unknown.
    std::string_view name;
    // What --help shows for its value; none for a switch.
    std::string_view value = {};
};

// Sorts the arguments in one pass from left to right. With create-dsn's options, "shop 3 --user
// ann a.mdb /data/" gives the positionals shop, 3, a.mdb and /data/, and the value ann under
// "--user".
Arguments parse(std::span<const std::string_view> args, std::span<const OptionRow> options) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const auto option = std::ranges::find(options, arg, &OptionRow::name);
        // Two leading dashes make an option, so "-" and "-5" are positional and need no "--"
        // before them.
        if (optionsEnded || arg.size() < 2 || arg.substr(0, 2) != "--") {
            parsed.positional.push_back(arg);
        } else if (arg == "--") {
            // Just the first "--" is dropped; a second one meets optionsEnded above and is kept as
            // a positional argument.
            optionsEnded = true;
        } else if (option == options.end()) {
            throw UsageError{"unknown option " + std::string(arg)};
        } else if (option->value.empty()) {
            parsed.flags.insert(arg);
        } else {
            if (i + 1 >= args.size())
                throw UsageError{std::string(arg) + " needs a value"};
            // Steps over the value so that the loop does not read it again. It is taken even when
            // it starts with dashes: "--user --password-stdin" names a user and sets no flag.
            parsed.values[arg] = args[++i];
        }
    }
    return parsed;
}

void expectPositional(const Arguments& parsed, std::size_t count) {
    if (parsed.positional.size() != count)
        throw UsageError{"expected " + std::to_string(count) + " arguments, got " +
                         std::to_string(parsed.positional.size())};
}

// Reads into an int first, so that 40000 is seen to be out of range and refused instead of
// wrapping to a negative number. A tail, as in "3x", leaves stop short of end and is refused too;
// from_chars takes a minus sign but neither a plus sign nor leading blanks.
std::int16_t parseInteger16(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || value < INT16_MIN ||
        value > INT16_MAX)
        throw UsageError{"not a 16-bit whole number: '" + std::string(text) + "'"};
    return static_cast<std::int16_t>(value);
}

std::u16string utf16(std::string_view text) {
    return text::toUtf16(text);
}

// A password is one line; past this the input is not a password, and holding
// all of it would let an endless input grow without end.
constexpr std::size_t kPasswordLimit = 4096;

// The first line of standard input, without its line break.
std::u16string readPasswordLine() {
    text::LineReader lines(STDIN_FILENO, kPasswordLimit);
    const auto line = lines.next();
    // With no line to read the password is empty and the command goes on.
    if (!line)
        return {};
    // Refused instead of cut short, and the message gives the limit without any of the input.
    if (line->tooLong)
        throw UsageError{"the password on standard input is longer than " +
                         std::to_string(kPasswordLimit) + " bytes (one line of at most 4 KiB)"};
    return utf16(line->text);
}

struct Credentials {
    std::u16string user;
    std::u16string password;
};

// Touches standard input only when the flag is given, so other calls never wait on it. The
// commands call this before they build a Component, so an overlong password ends as a usage error
// before any connection is tried.
Credentials credentialsOf(const Arguments& parsed) {
    Credentials credentials;
    if (const auto user = parsed.values.find("--user"); user != parsed.values.end())
        credentials.user = utf16(user->second);
    if (parsed.flags.contains("--password-stdin"))
        credentials.password = readPasswordLine();
    return credentials;
}

// One object of the component, over unixODBC.
struct Component {
    odbc::OdbcDataAccess dataAccess;
    StderrNotifier notifier;
    odbc::DynamicInstaller installer;
    // Must stay last: its initialiser uses the three members above. Members are built in this
    // order and destroyed in reverse, so those three exist for as long as the database does.
    clsDatabase database{dataAccess, notifier, installer};

    // Counts 0 alone as connected. A result of -1 gets a message here; any other failure returns
    // false with nothing added.
    bool connect(std::string_view dsnOrString, const Credentials& credentials) {
        const std::int32_t result =
            database.ConnectToDatabase(utf16(dsnOrString), credentials.user, credentials.password);
        if (result == -1)
            tell("the connection is not open");
        return result == 0;
    }
};

int drivers(const Arguments&) {
    const std::set<std::string> installed = odbc::installedDrivers();
    // The index printed here is the driver number a user types for create-dsn and for --as, so
    // reordering the table would change what those numbers mean.
    for (std::size_t number = 0; number < kDriverNames.size(); ++number) {
        const std::string name = text::toUtf8(kDriverNames[number]);
        std::printf("%2zu  %s%s\n", number, name.c_str(),
                    installed.contains(name) ? "  (installed)" : "");
    }
    std::printf("\nInstalled drivers:\n");
    // A std::set is walked in sorted order, so the list does not depend on the order in the
    // configuration.
    for (const std::string& name : installed)
        std::printf("  %s\n", name.c_str());
    return kExitSuccess;
}

// A value the data source's ini file cannot hold whole is refused by the
// argument it came from, never shown: it may be the password. The database
// file is measured as the longer of its keywords, DBQ or Database.
void refuseOverlong(std::u16string_view value, std::string_view keyword,
                    std::string_view argument) {
    const std::size_t most = setup::IniValueMax(keyword);
    // The limit counts UTF-8 bytes, not characters: ten letters "é" count as 20.
    if (text::toUtf8(value).size() > most)
        throw UsageError{std::string(argument) + " is longer than the " + std::to_string(most) +
                         " bytes a data source entry holds"};
}

// Converts and checks every argument before the component exists, so a bad number or an overlong
// value exits with 2 and the installer is never asked.
int createDsn(const Arguments& parsed) {
    const std::u16string name = utf16(parsed.positional[0]);
    const std::int16_t number = parseInteger16(parsed.positional[1]);
    const std::u16string file = utf16(parsed.positional[2]);
    const std::u16string folder = utf16(parsed.positional[3]);
    // Joined with no separator: "/srv/" and "a.mdb" give "/srv/a.mdb", but "/srv" would give
    // "/srva.mdb". The joined form serves the length check; CreateDSN receives the two parts.
    const std::u16string databaseFile = folder + file;
    const Credentials credentials = credentialsOf(parsed);
    const struct {
        std::u16string_view value;
        std::string_view keyword;
        std::string_view argument;
    } entries[] = {
        {name, "DESCRIPTION", "NAME"},
        {databaseFile, "Database", "FOLDER followed by FILE"},
        {credentials.user, "UID", "the --user value"},
        {credentials.password, "PWD", "the password"},
    };
    for (const auto& entry : entries)
        refuseOverlong(entry.value, entry.keyword, entry.argument);
    Component component;
    const std::int32_t result = component.database.CreateDSN(
        name, number, file, folder, credentials.user, credentials.password);
    // Here nonzero means success, the reverse of ConnectToDatabase and ExecuteCmd, where 0 does.
    if (result != 0)
        return kExitSuccess;
    // A refusal shows nothing in the component itself.
    if (component.notifier.shown == 0)
        tell("the installer did not create the data source " + std::string(parsed.positional[0]) +
             " (" + odbc::installerErrorText() + ")");
    return kExitFailure;
}

int exec(const Arguments& parsed) {
    const Credentials credentials = credentialsOf(parsed);
    Component component;
    if (!component.connect(parsed.positional[0], credentials))
        return kExitFailure;
    // The flag maps to 0 and its absence to 1, so a plain exec passes 1. Swapping them would
    // reverse what --transaction does.
    const std::int16_t databaseType = parsed.flags.contains("--transaction") ? 0 : 1;
    return component.database.ExecuteCmd(utf16(parsed.positional[1]), databaseType) == 0
               ? kExitSuccess
               : kExitFailure;
}

std::string csvField(const std::optional<std::u16string>& value) {
    if (!value)
        return {};
    const std::string text = text::toUtf8(*value);
    // An empty text is quoted so that it reads apart from NULL.
    if (!text.empty() && text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    // Quotes are doubled inside the outer pair: say "hi" becomes "say ""hi""". Going byte by byte
    // is sound for UTF-8, where no byte of a longer character equals an ASCII quote.
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

int query(const Arguments& parsed) {
    const Credentials credentials = credentialsOf(parsed);
    Component component;
    if (!component.connect(parsed.positional[0], credentials))
        return kExitFailure;
    std::shared_ptr<Recordset> recordset;
    const Variant result = component.database.CreateRecordset(
        recordset, kLockReadOnly, kOpenForwardOnly, utf16(parsed.positional[1]));
    // The type of the result carries meaning: an int32_t ends the command here. This test must
    // precede the std::get below, which throws when the variant holds the other type.
    if (std::holds_alternative<std::int32_t>(result))
        return kExitFailure;
    // The cast gives null for an absent recordset or one of another kind, and the next test treats
    // both as a statement without rows.
    const auto rows = std::dynamic_pointer_cast<odbc::OdbcRecordset>(recordset);
    if (std::get<std::int16_t>(result) != 0 || !rows) {
        tell("the statement gave no rows to read");
        return kExitFailure;
    }
    std::string out;
    // Each field is added with a comma after it, so the last comma becomes the line break:
    // "1,Emma," turns into "1,Emma" and a newline. A row without fields gets a comma first,
    // because back() needs a character to replace.
    const auto endRow = [&out] {
        if (out.empty())
            out.push_back(',');
        out.back() = '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    for (std::size_t i = 0; i < rows->fieldCount(); ++i)
        out += csvField(rows->fieldName(i)) + ",";
    endRow();
    // Each row is written before the next is fetched, so out holds one row at a time however long
    // the result is. A result without rows still prints its header.
    for (; !rows->eof(); rows->moveNext()) {
        for (std::size_t i = 0; i < rows->fieldCount(); ++i)
            out += csvField(rows->field(i)) + ",";
        endRow();
    }
    return kExitSuccess;
}

// The setup library that came with this command (<prefix>/bin/quarto): when
// installed, beside the drivers' libraries; in a build tree, <prefix>/lib.
std::filesystem::path defaultSetupLibrary() {
    std::error_code error;
    // On Linux this link names the running executable, so the search does not depend on the
    // working directory. If it cannot be read the path stays empty, and registerDriver fails to
    // resolve it unless --setup replaces it.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // Drops the file name and then its folder: /opt/q/bin/quarto gives /opt/q.
    const auto prefix = self.parent_path().parent_path();
    const std::filesystem::path places[] = {prefix / QUARTO_SETUP_INSTALL_DIR, prefix / "lib"};
    for (const auto& folder : places)
        if (std::filesystem::exists(folder / "libquarto-odbc-setup.so", error))
            return folder / "libquarto-odbc-setup.so";
    // With the library in neither place, the installed one is returned so that the caller's
    // message can name where it was expected.
    return places[0] / "libquarto-odbc-setup.so";
}

// Both texts are meant for odbcinst.ini, where an entry is one line; a break inside one would
// start another line there.
void refuseLineBreak(std::string_view text, std::string_view what) {
    if (text.find_first_of("\r\n") != std::string_view::npos)
        throw UsageError{std::string(what) + " holds a line break"};
}

int registerDriver(const Arguments& parsed) {
    const std::string driver(parsed.positional[0]);
    // The name to register under: the driver's own, unless --as picks one from the table. It needs
    // no line break check of its own, being either the checked driver name or a table name.
    std::string target = driver;
    if (const auto as = parsed.values.find("--as"); as != parsed.values.end()) {
        const std::u16string_view name = DriverName(parseInteger16(as->second));
        // parseInteger16 also lets through numbers such as 17 or -1; an empty name is the sign
        // that the table has no such driver.
        if (name.empty())
            throw UsageError{"--as takes a driver number from 0 to 16"};
        target = text::toUtf8(name);
    }
    std::filesystem::path setup = defaultSetupLibrary();
    if (const auto given = parsed.values.find("--setup"); given != parsed.values.end())
        setup = std::filesystem::path(given->second);
    refuseLineBreak(driver, "the driver name");
    refuseLineBreak(setup.string(), "the setup library");

    std::error_code error;
    // Resolving gives an absolute path without links, so the entry written does not depend on the
    // folder this command was started in. It also fails for a missing file, before anything is
    // registered.
    const auto setupPath = std::filesystem::canonical(setup, error);
    if (error || access(setupPath.c_str(), R_OK) != 0) {
        tell("cannot read the setup library " + setup.string());
        return kExitFailure;
    }
    using Outcome = odbc::SetupRegistration::Outcome;
    const odbc::SetupRegistration registered =
        odbc::registerDriverSetup(driver, target, setupPath.string());
    switch (registered.outcome) {
    case Outcome::NotInstalled:
        tell("the driver " + driver + " is not installed (no Driver entry in odbcinst.ini)");
        return kExitFailure;
    case Outcome::NotWritten:
        tell("cannot write the driver " + target + " (" + registered.error + ")");
        return kExitFailure;
    case Outcome::Registered:
        break;
    }
    std::printf("%s: Driver=%s Setup=%s\n", target.c_str(), registered.library.c_str(),
                setupPath.c_str());
    return kExitSuccess;
}

// Declared ahead because the pieces form a circle: the table names help, help prints this text,
// and the text is built from the table.
std::string usageText();

int help(const Arguments&) {
    const std::string usage = usageText();
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return kExitSuccess;
}

int version(const Arguments&) {
    std::fputs(suite::versionLine("quarto").c_str(), stdout);
    return kExitSuccess;
}

struct CommandRow {
    std::string_view name;
    // Counted before the command runs, and named in --help.
    std::vector<std::string_view> positional;
    // The options parse accepts for this command; any other is a usage error.
    std::vector<OptionRow> options;
    std::string_view help;
    // Receives exactly as many positionals as the row names, or empty Arguments when
    // readsArguments is false.
    int (*run)(const Arguments&);
    // --help and --version look at nothing after them.
    bool readsArguments = true;
};

constexpr OptionRow kUser{"--user", "U"};
// Having no value text is what makes parse treat it as a switch.
constexpr OptionRow kPasswordStdin{"--password-stdin"};

// Every command, in the order --help lists them.
const std::vector<CommandRow>& commands() {
    // Built on the first call and kept until exit, so the returned reference stays good. The order
    // of a row's positional names must match the indexes its function uses: createDsn reads
    // DRIVER_NUMBER as positional[1].
    static const std::vector<CommandRow> table = {
        {"drivers",
         {},
         {},
         "the driver table (numbers 0 to 16) and the drivers installed",
         drivers},
        {"create-dsn",
         {"NAME", "DRIVER_NUMBER", "FILE", "FOLDER"},
         {kUser, kPasswordStdin},
         "create the data source NAME for the table's driver DRIVER_NUMBER on the database file "
         "FOLDER followed by FILE (FOLDER keeps its closing '/')",
         createDsn},
        {"exec",
         {"DSN_OR_STRING", "SQL"},
         {{"--transaction"}, kUser, kPasswordStdin},
         "run SQL, inside a transaction with --transaction",
         exec},
        {"query",
         {"DSN_OR_STRING", "SQL"},
         {kUser, kPasswordStdin},
         "run SQL and print its rows as CSV with a header line; NULL is an empty field and an "
         "empty text is \"\"",
         query},
        {"register-driver",
         {"DRIVER"},
         {{"--as", "NUMBER"}, {"--setup", "LIBRARY"}},
         "give the installed DRIVER a setup library (a Setup= entry in the odbcinst.ini that "
         "ODBCSYSINI selects) so that data sources can be created for it, under its own name or "
         "under the table's name NUMBER; without --setup, the installed setup library",
         registerDriver},
        {"--help", {}, {}, "print this text and exit", help, false},
        {"--version", {}, {}, "print the version and exit", version, false},
    };
    return table;
}

std::string usageText() {
    constexpr std::size_t kTextColumn = 6;
    // The leading colons are needed: inside quarto::cli a plain cli would mean this namespace. The
    // inner helpRows is the function below.
    return std::string(kUsageLine) + ::cli::helpRows(helpRows(), kTextColumn) +
           std::string(kUsageEnd);
}

} // namespace

// Builds each term from the table, for example "create-dsn NAME DRIVER_NUMBER FILE FOLDER [--user
// U] [--password-stdin]", so the help follows any change to a row.
std::vector<::cli::HelpRow> helpRows() {
    std::vector<::cli::HelpRow> rows;
    for (const CommandRow& command : commands()) {
        std::string term(command.name);
        for (const std::string_view name : command.positional)
            term += " " + std::string(name);
        for (const OptionRow& option : command.options)
            term += " [" + std::string(option.name) +
                    (option.value.empty() ? "" : " " + std::string(option.value)) + "]";
        rows.push_back({std::move(term), std::string(command.help)});
    }
    return rows;
}

int run(std::span<const std::string_view> args) {
    try {
        if (args.empty())
            throw UsageError{"no command given"};
        for (const CommandRow& command : commands()) {
            if (command.name != args[0])
                continue;
            // Decided before parse, so "--help" followed by anything still prints the help instead
            // of failing on an unknown option or a wrong count.
            if (!command.readsArguments)
                return command.run({});
            const Arguments parsed = parse(args.subspan(1), command.options);
            expectPositional(parsed, command.positional.size());
            return command.run(parsed);
        }
        throw UsageError{"unknown command " + std::string(args[0])};
    } catch (const UsageError& error) {
        std::cerr << ::cli::usageError("quarto", "COMMAND [ARGS]", error.message);
        return kExitUsage;
    } catch (const automation::AutomationError& error) {
        // Raised past the component's own handling, such as a failed rollback.
        tell(error);
        return kExitFailure;
    }
}

} // namespace quarto::cli
