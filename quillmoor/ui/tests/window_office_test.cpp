// The window over the real office: a second Start Placement on another
// workbook keeps the first one open, and closing the window saves both.
#include "frm_ad_placer.h"
#include "test_files.h"
#include "uno_spreadsheet.h"

#include <QApplication>
#include <QTest>

#include <unistd.h>

using namespace quillmoor;
using uno::testing::runCommand;
using uno::testing::shellWord;
using uno::testing::TemporaryFolder;

namespace {

// Writes a one-row .xls with Debian's xlwt; reads back whether a cell is bold with xlrd.
void writeWorkbook(const std::string& path, const std::string& city) {
    int status = 0;
    // Path and city reach Python as arguments, not as part of the script, so quotes in them cannot
    // break it. Each goes through shellWord because the shell would take the bare > in a city cell
    // as a redirection.
    runCommand("/usr/bin/python3 -c " +
                   shellWord("import sys, xlwt\n"
                             "b = xlwt.Workbook(); s = b.add_sheet('Ads')\n"
                             "s.write(0, 0, sys.argv[2]); s.write(0, 1, 'ann@example.com')\n"
                             "b.save(sys.argv[1])") +
                   " " + shellWord(path) + " " + shellWord(city),
               status);
    QCOMPARE(status, 0);
}

bool cityCellIsBold(const std::string& path) {
    int status = 0;
    const std::string weight =
        runCommand("/usr/bin/python3 -c " +
                       shellWord("import sys, xlrd\n"
                                 "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                                 "c = b.sheet_by_index(0).cell(0, 0)\n"
                                 "print(b.font_list[b.xf_list[c.xf_index].font_index].weight)") +
                       " " + shellWord(path),
                   status);
    // The status is tested first because std::stoi throws on the empty output of a failed script.
    // The line break that print adds is ignored by stoi.
    return status == 0 && std::stoi(weight) >= 700;
}

} // namespace

class WindowOfficeTest : public QObject {
    Q_OBJECT

private slots:
    void aSecondWorkbookKeepsTheFirstAndBothAreSaved() {
        TemporaryFolder folder;
        const std::string first = folder / "first.xls";
        const std::string second = folder / "second.xls";
        writeWorkbook(first, "Texas > Austin");
        writeWorkbook(second, "Ontario > Toronto");

        UnoEngineOptions options;
        options.programDir = QUILL_OFFICE_PROGRAM_DIR;
        // The process id keeps two runs at the same time from meeting on one pipe.
        options.pipeName = "quillmoor-window-test-" + std::to_string(getpid());
        options.profile = OfficeProfile::Throwaway;
        // Declaration order matters: engine, worker and state come before the window that depends
        // on them, so they are destroyed after it, and the temporary folder goes last.
        UnoSpreadsheetEngine engine(options);
        OfficeWorker office(engine);
        PostingState state;
        QtMessageSink messages(true);
        auto window = std::make_unique<frmAdPlacer>(
            state, office, messages, AdPlacerSettings{"http://127.0.0.1:9/", "about:blank"});
        bool placed = false;
        window->afterPlacement = [&placed] { placed = true; };
        for (const std::string& path : {first, second}) {
            LaunchOptions placement;
            placement.workbook = QString::fromStdString(path);
            placement.sheet = placement.startRow = placement.cityColumn = "1";
            placement.emailColumn = "2";
            window->fillWorkbookFields(placement);
            // Cleared before each start; left true from the first workbook, it would end the
            // second wait at once.
            placed = false;
            window->StartPlacement();
            QTRY_VERIFY_WITH_TIMEOUT(placed, 60000);
            // afterPlacement says only that the attempt has ended, so success is checked
            // separately.
            QVERIFY(window->workbook().hasWorksheet());
            QCOMPARE(window->workbook().workbookPath(), path);
            // The cells were written without bold, so the mark can be in a file only if that
            // workbook was saved after this call.
            window->workbook().FetchCity(1); // marks the city cell
        }
        // The files are read as soon as close returns, with the window object still alive, so the
        // saving has to be done by closing and not by the destructor.
        window->close();
        QVERIFY(cityCellIsBold(first));
        QVERIFY(cityCellIsBold(second));
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WindowOfficeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_office_test.moc"
