#include "cli/help_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

using cli::HelpRow;

TEST(HelpRows, TextStartsAtTheColumnOrBelowALongTerm) {
    const struct {
        HelpRow row;
        std::size_t column;
        std::string printed;
    } cases[] = {
        {{"--sheet N", "its sheet number"}, 12, "  --sheet N its sheet number\n"},
        {{"--sheet N", "its sheet number"}, 16, "  --sheet N     its sheet number\n"},
        // One blank at least between term and text, else the text goes below.
        {{"--sheet N", "its sheet number"}, 11, "  --sheet N\n           its sheet number\n"},
        {{"drivers", "the driver table"}, 6, "  drivers\n      the driver table\n"},
        {{"--help", ""}, 10, "  --help\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::helpRows(std::span(&c.row, 1), c.column), c.printed) << c.row.term;
}

TEST(HelpRows, LinesStayWithinTheWidth) {
    const HelpRow rows[] = {
        {"--a-long-option VALUE",
         "words words words words words words words words words words words words words "
         "words words words words words words words words words words words words words"},
        {"--title-column N, --price-column N, --text-column N, --location-column N, "
         "--category-column N, --sub-category-column N, --status-column N",
         "the column"},
    };
    std::istringstream printed(cli::helpRows(rows, 25));
    std::vector<std::string> lines;
    for (std::string line; std::getline(printed, line);) {
        EXPECT_LE(line.size(), 79u) << line;
        lines.push_back(line);
    }
    const std::string margin(25, ' ');
    const std::vector<std::string> expected = {
        "  --a-long-option VALUE  words words words words words words words words words",
        margin + "words words words words words words words words words",
        margin + "words words words words words words words words",
        // A list breaks after a comma; a last line past the column puts the text below.
        "  --title-column N, --price-column N, --text-column N, --location-column N,",
        "  --category-column N, --sub-category-column N, --status-column N",
        margin + "the column",
    };
    EXPECT_EQ(lines, expected);
}

TEST(HelpRows, ManualRowsMarkNamesAndPlaceholders) {
    const struct {
        HelpRow row;
        std::string roff;
    } cases[] = {
        {{"--home-page URL", "the site's home page"},
         ".TP\n\\fB\\-\\-home\\-page\\fR\\ \\fIURL\\fR\nthe site's home page\n"},
        {{"--flow NAME|FILE", "with --auto: walk it"},
         ".TP\n\\fB\\-\\-flow\\fR\\ \\fINAME\\fR|\\fIFILE\\fR\nwith \\fB\\-\\-auto\\fR: walk it\n"},
        {{"--on-failure next|stop", "a\\b"},
         ".TP\n\\fB\\-\\-on\\-failure\\fR\\ \\fBnext\\fR|\\fBstop\\fR\na\\eb\n"},
        {{"number-to-text [N ...]", ".quillmoor.jsonl added"},
         ".TP\n\\fBnumber\\-to\\-text\\fR\\ [\\fIN\\fR\\ ...]\n\\&.quillmoor.jsonl added\n"},
        {{"create-dsn NAME DRIVER_NUMBER [--user U]", "x"},
         ".TP\n\\fBcreate\\-dsn\\fR\\ \\fINAME\\fR\\ \\fIDRIVER_NUMBER\\fR\\ [\\fB\\-\\-user\\fR\\ "
         "\\fIU\\fR]\nx\n"},
        // Only a list's commas let the line break.
        {{"--a N, --b N", "x"},
         ".TP\n\\fB\\-\\-a\\fR\\ \\fIN\\fR, \\fB\\-\\-b\\fR\\ \\fIN\\fR\nx\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::manualRows(std::span(&c.row, 1)), c.roff) << c.row.term;
}

TEST(HelpRows, ManualPageTakesTheRowsAtItsMarker) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("help_rows_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto source = (folder / "page.1").string();
    const auto target = (folder / "out.1").string();
    const auto run = [&](const std::string& page) {
        std::ofstream(source, std::ios::binary) << page;
        std::string arguments[] = {"writer", source, target};
        char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data()};
        return cli::writeManualPage(3, argv, ".TP\nrow\n");
    };
    EXPECT_EQ(run(".SH OPTIONS\n.\\\" @ROWS@\n.SH FILES\n"), 0);
    std::ifstream written(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
              ".SH OPTIONS\n.TP\nrow\n.SH FILES\n");
    // A page without the marker would ship without its options.
    EXPECT_EQ(run(".SH OPTIONS\n.SH FILES\n"), 1);
    std::filesystem::remove_all(folder);
}

} // namespace

TEST(HelpRows, AUsageErrorIsItsProblemAndOneLineOfUsage) {
    EXPECT_EQ(cli::usageError("tessel", "COMMAND [ARGS]", "unknown command 'x'"),
              "tessel: unknown command 'x'\n"
              "usage: tessel COMMAND [ARGS] (tessel --help tells more)\n");
    EXPECT_EQ(cli::usageError("quarto", "COMMAND [ARGS]", ""),
              "usage: quarto COMMAND [ARGS] (quarto --help tells more)\n");
}
