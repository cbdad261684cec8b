/*
 * Feeds lists of command-line arguments to the parser and checks which kind of result comes back:
 * options, an error, a request for help or a request for the version. Input files are written into
 * one temporary directory that lives as long as the test object. The parser, the usage text and
 * the message filter are called directly, while the last two tests start the program itself and
 * check its output and exit code.
 */
#include "launch_options.h"
#include "suite_version.h"
#include "toolkit_messages.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace quillmoor;

// Qt Test runs the private slots in the order they are declared, on one object. A slot ending in
// _data is no test: it fills the table for the slot named before the suffix, which then runs once
// for each row.
class LaunchOptionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // The stream is a temporary, so the file is flushed and closed before the path is returned and
    // the parser can read all of it. Binary mode keeps the bytes as given, on which the size limit
    // and the line and column tests rely. A name used again replaces the earlier file.
    QString write(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << content.toStdString();
        return path;
    }

private slots:
    void fillsEveryOption() {
        // A workbook of one byte is enough: parsing accepts it without looking for a real
        // spreadsheet inside.
        const QString book = write("ads.xls", "x");
        const QString ad =
            write("ad.json", R"({"title": "Oak sofa", "price": "12.50", "sameAsCity": true,
                                               "category": "for sale / wanted", "subCategory": "furniture"})");
        const auto parsed = parseLaunchOptions(
            {"--home-page", "http://127.0.0.1:9/", "--ad", ad, "--workbook", book, "--sheet", "1",
             "--start-row", "2", "--city-column", "1", "--email-column", "3", "--start", "--auto",
             "--exit-when-done", "--no-splash"});
        // Checked before std::get, which throws when the variant holds another kind. QVERIFY
        // leaves the test at once on failure, so the lines below can rely on it.
        QVERIFY(std::holds_alternative<LaunchOptions>(parsed));
        const auto& options = std::get<LaunchOptions>(parsed);
        QCOMPARE(options.homePage, QString("http://127.0.0.1:9/"));
        QCOMPARE(*options.ad->title, QString("Oak sofa"));
        // The price stays text, so "12.50" keeps its last zero.
        QCOMPARE(*options.ad->price, QString("12.50"));
        QCOMPARE(*options.ad->sameAsCity, true);
        // The ad file has no "body" key, and that must give an unset field, not an empty string.
        QVERIFY(!options.ad->body);
        // Kept as text, although the parser refuses anything outside its number range.
        QCOMPARE(*options.startRow, QString("2"));
        QVERIFY(options.start && options.autoPost && options.exitWhenDone && options.noSplash);
        // From here on the options were not given, so these are the defaults: 60 seconds for a
        // step, no pause, and on to the next row after a failure.
        QCOMPARE(options.stepTimeout, std::chrono::seconds(60));
        QCOMPARE(options.pause, std::chrono::seconds(0));
        QVERIFY(options.onFailure == OnFailure::NextRow && !options.resume);
    }

    // The options lean on each other: --repost-unconfirmed needs --resume, and --resume and
    // --pause need --auto. Leaving one out would turn this into an error case.
    void batchOptions() {
        const auto parsed =
            parseLaunchOptions({"--auto", "--step-timeout", "5", "--pause", "2", "--on-failure",
                                "stop", "--resume", "--repost-unconfirmed", "--record",
                                "/tmp/r.jsonl", "--evidence-dir", "/tmp/evidence"});
        QVERIFY(std::holds_alternative<LaunchOptions>(parsed));
        const auto& options = std::get<LaunchOptions>(parsed);
        QCOMPARE(options.stepTimeout, std::chrono::seconds(5));
        QCOMPARE(options.pause, std::chrono::seconds(2));
        QVERIFY(options.onFailure == OnFailure::Stop && options.resume &&
                options.repostUnconfirmed);
        QCOMPARE(*options.record, QString("/tmp/r.jsonl"));
        QCOMPARE(*options.evidenceDir, QString("/tmp/evidence"));
    }

    void aWorkbookIsReadFromItsFirstSheetUnlessTold() {
        const QString book = write("ads.xls", "x");
        const struct {
            QStringList given;
            // The expected sheet: "1" is filled in only when a workbook is given. With no
            // arguments it stays unset, so a default can be told from a choice.
            std::optional<QString> sheet;
        } cases[] = {{{"--workbook", book}, "1"},
                     {{"--workbook", book, "--sheet", "3"}, "3"},
                     {{}, std::nullopt}};
        for (const auto& [given, sheet] : cases) {
            const auto parsed = parseLaunchOptions(given);
            QVERIFY(std::holds_alternative<LaunchOptions>(parsed));
            QCOMPARE(std::get<LaunchOptions>(parsed).sheet, sheet);
        }
    }

    // A task is accepted only together with --auto, so each case passes both.
    void tasks() {
        const struct {
            const char* option;
            FlowTask task;
        } cases[] = {{"--renew-due", FlowTask::Renew},
                     {"--update-changed", FlowTask::Edit},
                     {"--delete-marked", FlowTask::Delete}};
        for (const auto& [option, task] : cases) {
            const auto parsed = parseLaunchOptions({"--auto", option});
            // The option is the failure text, since a plain loop has no row name to show which
            // case broke.
            QVERIFY2(std::holds_alternative<LaunchOptions>(parsed), option);
            QVERIFY2(std::get<LaunchOptions>(parsed).task == task, option);
        }
        // With --auto and no task option, the run posts.
        QVERIFY(std::get<LaunchOptions>(parseLaunchOptions({"--auto"})).task == FlowTask::Post);
    }

    void flowAndItsHomePage() {
        const QString mine = write("mine.yaml", "flow: mine\nhome page: http://127.0.0.1:7/\n"
                                                "counted: true\npages:\n  - page: p\n");
        // The home page comes from --home-page if given, else from the flow. The flow file names
        // port 7, so the third row ends there, while the fourth overrides it with port 9. The
        // first two rows give the same flow and address and differ only in whether a flow was
        // given.
        const struct {
            QStringList arguments;
            QString flow;
            QString home;
        } rows[] = {
            {{}, "classic", "http://127.0.0.1:8080/"},
            {{"--flow", "classic"}, "classic", "http://127.0.0.1:8080/"},
            {{"--flow", mine}, "mine", "http://127.0.0.1:7/"},
            {{"--flow", mine, "--home-page", "http://127.0.0.1:9/"}, "mine", "http://127.0.0.1:9/"},
        };
        for (const auto& row : rows) {
            const auto parsed = parseLaunchOptions(row.arguments);
            QVERIFY2(std::holds_alternative<LaunchOptions>(parsed),
                     qPrintable(row.arguments.join(' ')));
            const auto& options = std::get<LaunchOptions>(parsed);
            QCOMPARE(QString::fromStdString(options.flow.name), row.flow);
            QCOMPARE(homePageOf(options), row.home);
            // Only a flow given wins over the window's remembered one.
            QCOMPARE(options.flowGiven.has_value(), !row.arguments.isEmpty());
        }
    }

    // The numbers sit at telling places: 27 lies past column Z, and 16384 is the highest column
    // accepted, as 16385 is refused below.
    void perRowColumnsAndCheck() {
        const QString book = write("ads.xls", "x");
        const auto parsed =
            parseLaunchOptions({"--workbook", book, "--check", "--title-column", "3",
                                "--sub-category-column", "27", "--status-column", "16384"});
        QVERIFY(std::holds_alternative<LaunchOptions>(parsed));
        const auto& options = std::get<LaunchOptions>(parsed);
        QVERIFY(options.check);
        QCOMPARE(options.adColumns.of(AdField::Title), 3);
        QCOMPARE(options.adColumns.of(AdField::SubCategory), 27);
        QCOMPARE(options.adColumns.of(AdField::Status), 16384);
        // A column not given reads as 0, which cannot be mistaken for a choice because columns
        // count from 1.
        QCOMPARE(options.adColumns.of(AdField::Pictures), 0);
    }

    void refusesBadInput_data() {
        // The column names and types must match the QFETCH lines of refusesBadInput, which look
        // them up by name.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // A number is not turned into text: the title 5 is refused.
        const QString ad = write("bad.json", R"({"title": 5})");
        const QString notJson = write("not.json", "title: x");
        // A misspelt key is refused instead of skipped, so an ad cannot quietly lose its title.
        const QString unknownKey = write("key.json", R"({"titel": "x"})");
        const QString badFlag = write("flag.json", R"({"sameAsCity": "yes"})");
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << "unknown option --frobnicate";
        QTest::newRow("missing value") << QStringList{"--sheet"} << "--sheet needs a value";
        QTest::newRow("not a number")
            << QStringList{"--sheet", "two"} << "--sheet needs a whole number, not \"two\"";
        QTest::newRow("no workbook")
            << QStringList{"--workbook", "/no/such.xls"} << "no such workbook: /no/such.xls";
        QTest::newRow("file home page")
            << QStringList{"--home-page", "file:///etc/passwd"}
            << "--home-page needs an http or https address, not \"file:///etc/passwd\"";
        QTest::newRow("unreadable ad")
            << QStringList{"--ad", "/no/ad.json"} << "cannot read the ad file";
        QTest::newRow("wrong type") << QStringList{"--ad", ad} << "\"title\" must be a string";
        QTest::newRow("not json") << QStringList{"--ad", notJson} << "is not a JSON object";
        QTest::newRow("unknown key") << QStringList{"--ad", unknownKey} << "unknown key \"titel\"";
        QTest::newRow("flag type")
            << QStringList{"--ad", badFlag} << "\"sameAsCity\" must be true or false";
        QTest::newRow("exit without auto")
            << QStringList{"--exit-when-done"} << "--exit-when-done goes with --auto";
        QTest::newRow("resume without auto")
            << QStringList{"--resume"} << "--resume goes with --auto";
        QTest::newRow("repost without resume") << QStringList{"--auto", "--repost-unconfirmed"}
                                               << "--repost-unconfirmed goes with --resume";
        QTest::newRow("pause without auto")
            << QStringList{"--pause", "5"} << "--pause goes with --auto";
        QTest::newRow("task without auto")
            << QStringList{"--renew-due"}
            << "(--renew-due, --update-changed, --delete-marked) goes "
               "with --auto";
        QTest::newRow("two tasks") << QStringList{"--auto", "--renew-due", "--delete-marked"}
                                   << "--delete-marked is one task, and a run does one";
        // --auto is given so that the refusal comes from the clash and not from a missing --auto.
        // The next row does the same.
        QTest::newRow("task and resume")
            << QStringList{"--auto", "--renew-due", "--resume"} << "it does not go with --resume";
        QTest::newRow("task and retry")
            << QStringList{"--auto", "--delete-marked", "--retry-failed"}
            << "it does not go with --retry-failed";
        // Both values lie just outside the range: 0 is one below the lowest, and -1 shows that a
        // sign is read as part of the value, not as another option.
        for (const char* option : {"--sheet", "--start-row", "--city-column", "--email-column"}) {
            QTest::newRow(option) << QStringList{option, "0"}
                                  << QString(option) + " needs a number from 1 to 32767, not \"0\"";
            QTest::newRow((QString(option) + " negative").toUtf8())
                << QStringList{option, "-1"} << QString(option) + " needs a number from 1";
        }
        // The rows come from the parser's own table of ad fields, so a field added there is tested
        // here too.
        for (const auto& name : kAdFieldNames) {
            // The length is passed along, so the name need not end in a null character.
            const QString option =
                QString::fromUtf8(name.option.data(), static_cast<qsizetype>(name.option.size()));
            QTest::newRow(option.toUtf8()) << QStringList{option, "0"}
                                           << option + " needs a number from 1 to 16384, not \"0\"";
        }
        QTest::newRow("column past the sheet")
            << QStringList{"--pictures-column", "16385"} << "--pictures-column needs a number";
        QTest::newRow("check without workbook")
            << QStringList{"--check"} << "--check needs --workbook";
        // The workbook is there so that the refusal is about --auto and not about a missing
        // workbook.
        QTest::newRow("check with auto")
            << QStringList{"--check", "--auto", "--workbook", write("c.xls", "x")}
            << "--check opens no site";
        QTest::newRow("row past the counter")
            << QStringList{"--start-row", "32768"} << "--start-row needs a number from 1 to 32767";
        QTest::newRow("no step timeout")
            << QStringList{"--step-timeout", "0"} << "--step-timeout needs a number from 1";
        // Zero is allowed for a pause, unlike for the step timeout. No --auto is given here, yet
        // the message must be about the number.
        QTest::newRow("negative pause")
            << QStringList{"--pause", "-1"} << "--pause needs a number from 0";
        QTest::newRow("on failure")
            << QStringList{"--on-failure", "retry"} << "--on-failure needs next or stop";
        // An empty string still counts as a value, so the message differs from the one for a
        // missing value.
        QTest::newRow("empty record")
            << QStringList{"--record", ""} << "--record needs a file name";
        // This device never ends, so the reader has to stop at the limit by itself; reading to the
        // end first would hang.
        QTest::newRow("endless ad")
            << QStringList{"--ad", "/dev/zero"} << "the ad file /dev/zero holds more than 1 MiB";
        // One byte over the limit, and only spaces. It is not a JSON object either, so the size
        // has to be reported first.
        QTest::newRow("ad past the bound")
            << QStringList{"--ad", write("big.json", QByteArray(kLongestAdFile + 1, ' '))}
            << "holds more than 1 MiB";
        // A user's flow file: each problem with its line and column.
        const QString typo = write("typo.yaml", "flow: mine\ncounted: true\npages:\n"
                                                "  - page: region page\n    do:\n"
                                                "      - folow link: \"{City}\"\n");
        // The sixth line has six spaces, a dash and a space before the action, which puts its name
        // at column 9.
        QTest::newRow("flow with a typo")
            << QStringList{"--flow", typo} << "typo.yaml:6:9: unknown action \"folow link\"";
        QTest::newRow("no flow file") << QStringList{"--flow", "/nonexistent/mine.yaml"}
                                      << "/nonexistent/mine.yaml: the flow file cannot be read";
    }

    void refusesBadInput() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const auto parsed = parseLaunchOptions(arguments);
        QVERIFY(std::holds_alternative<LaunchError>(parsed));
        // The expected text is only a part of the message, so wording around it may change. On
        // failure the whole message is printed.
        QVERIFY2(std::get<LaunchError>(parsed).message.contains(message),
                 qPrintable(std::get<LaunchError>(parsed).message));
    }

    void toolkitMessagesAreKeptOut() {
        const struct {
            QtMsgType type;
            const char* category;
            const char* text;
            // Unset means the message is dropped. Warnings and information pass only from
            // categories beginning "quillmoor." with the dot, so "quillmoorish" is dropped, while
            // the critical and fatal cases pass from toolkit categories as well.
            std::optional<QString> line;
        } cases[] = {
            {QtWarningMsg, "default", "QStandardPaths: XDG_RUNTIME_DIR not set", std::nullopt},
            {QtInfoMsg, "qt.webenginecontext", "GL Type: disabled", std::nullopt},
            {QtWarningMsg, "qt.qpa.window", "This plugin does not support propagateSizeHints()",
             std::nullopt},
            {QtWarningMsg, nullptr, "No suitable graphics backend found", std::nullopt},
            {QtWarningMsg, "quillmoor.browser", "the page's renderer crashed",
             "quillmoor: the page's renderer crashed"},
            {QtCriticalMsg, "qt.core", "cannot write", "quillmoor: cannot write"},
            {QtWarningMsg, "quillmoorish", "not ours", std::nullopt},
            {QtFatalMsg, "qt.qpa.plugin", "failed to start.\n\nAvailable plugins: xcb.\n",
             "quillmoor: failed to start.\nquillmoor: Available plugins: xcb."},
        };
        // In the fatal case the text has two filled lines, a blank one between them and a newline
        // at the end. Each filled line gets its own prefix, and the blank and the last newline go.
        for (const auto& [type, category, text, line] : cases)
            QCOMPARE(lineForTheUser(type, category, text), line);
    }

    void helpIsNotAnError() {
        QVERIFY(std::holds_alternative<HelpRequested>(parseLaunchOptions({"--help"})));
    }

    // Asked anywhere, even after an option that would start a batch.
    void versionIsNotAnError_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("alone") << QStringList{"--version"};
        QTest::newRow("after others") << QStringList{"--no-splash", "--auto", "--version"};
    }

    void versionIsNotAnError() {
        QFETCH(QStringList, arguments);
        QVERIFY(std::holds_alternative<VersionRequested>(parseLaunchOptions(arguments)));
    }

    void usageListsHelpAndVersion() {
        // The line break, the two spaces before and the space after make sure the option has its
        // own entry in the list and is not just mentioned in the text.
        for (const char* option : {"\n  --help ", "\n  --version "})
            QVERIFY2(launchUsage().contains(option), option);
    }

    // The program itself: one line on standard output, before any window or office.
    void programPrintsItsVersion() {
        QProcess program;
        program.start(QUILLMOOR_COMMAND, {"--version"});
        // Also false when the program could not be started, so a missing program fails here and
        // not at the comparison of its output.
        QVERIFY(program.waitForFinished(60'000));
        // The exit code means something only after a normal exit, so this comes first.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // The whole output is compared, so any extra line on standard output fails the test.
        QCOMPARE(program.readAllStandardOutput().toStdString(),
                 "quillmoor " + std::string(suite::kVersion) + "\n");
    }

    // A mistyped option is told as such where no display is, not a toolkit abort.
    void programRefusesAnUnknownOptionWithoutADisplay() {
        QProcess program;
        // Starts from the full environment because the one set below replaces the inherited one;
        // an empty one would also lose what the program may need to start.
        auto environment = QProcessEnvironment::systemEnvironment();
        // The platform variable goes too: a test run that sets it to offscreen would let the
        // toolkit start without a display, and the test would prove nothing.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        program.setProcessEnvironment(environment);
        // The problem and one line of usage; a flow file's problems alone.
        const QString flow =
            write("typos.yaml", "flow: typos\ncounted: true\npages:\n  - page: a\n    do:\n"
                                "      - folow link: x\n  - page: b\n    do:\n"
                                "      - pres: y\n");
        const struct {
            QStringList arguments;
            QStringList lines; // each line begins so
        } cases[] = {
            {{"--no-splash", "--frobnicate"},
             {"quillmoor: unknown option --frobnicate",
              "usage: quillmoor [OPTIONS] (quillmoor --help tells more)"}},
            {{"--no-splash", "--flow", flow},
             {"quillmoor: --flow " + flow + ":",
              "  " + flow + ":6:9: unknown action \"folow link\"",
              "  " + flow + ":9:9: unknown action \"pres\""}},
        };
        // One process object serves both cases, with the same environment. It can be started again
        // only because the earlier run was waited for.
        for (const auto& [arguments, lines] : cases) {
            program.start(QUILLMOOR_COMMAND, arguments);
            QVERIFY(program.waitForFinished(60'000));
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            // A refused command line ends with 2, apart from the 0 that --version gives.
            QCOMPARE(program.exitCode(), 2);
            const QStringList told =
                QString::fromUtf8(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
            // Compared before the loop so that every index below exists in both lists. It also
            // fails on any extra line, such as a toolkit warning.
            QCOMPARE(told.size(), lines.size());
            for (qsizetype i = 0; i < lines.size(); ++i)
                QVERIFY2(told[i].startsWith(lines[i]), qPrintable(told[i]));
        }
    }
};

// Builds a main function with a core application only, so these tests run without a display. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(LaunchOptionsTest)
#include "launch_options_test.moc"
