#pragma once

#include "browser_profiles.h"
#include "flow_choice_box.h"
#include "flow_file.h"
#include "icu_case_mapping.h"
#include "launch_options.h"
#include "main_window_controls.h"
#include "office_worker.h"
#include "posting_engine.h"
#include "posting_state.h"
#include "qt_message_sink.h"
#include "rehearsal_report.h"
#include "row_ledger.h"
#include "workbook_source.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>
#include <memory>
#include <optional>

namespace quillmoor {

class BatchRunner;
class ClickableLabel;
class FlowRecording;
class StepWatchdog;
class WindowBatch;
namespace browser {
class WebBrowserPane;
}
using browser::WebBrowserPane;

struct AdPlacerSettings {
    // The home page, unless the flow walked names its own and this was not given.
    std::string homePageAddress;
    std::string makerSiteAddress;
    // One record for every workbook; without it each has its own beside it.
    std::optional<std::string> recordPath = {};
    // A batch: a failed step holds its posting, the verification word has a
    // deadline, and no question is asked.
    bool unattended = false;
    std::chrono::seconds stepTimeout{60};
    // Per-row columns named on the command line; they win over the headings row's.
    AdColumns namedColumns = {};
    // The pages a posting walks when --flow named them: they win over the
    // remembered choice for this run. Without, the remembered one or classic.
    std::optional<NamedFlow> flow = {};
    // Where the window remembers its choices between runs (an INI file); none: nothing is.
    std::optional<QString> memoryFile = {};
    bool homePageGiven = false;
    // Where the browser pane keeps logins; off the record without.
    std::optional<browser::ProfileFolders> browserProfiles = std::nullopt;
};

// The working window: the data tab where the user types the ad and names the
// workbook, and the browser tab where the posting sequence drives the site.
// Key preview: F2 and F5 reach the posting engine before the focused control.
class frmAdPlacer : public QMainWindow, public MainWindowControls {
    Q_OBJECT
public:
    frmAdPlacer(PostingState& state, OfficeWorker& office, QtMessageSink& messages,
                AdPlacerSettings settings);
    ~frmAdPlacer() override;

    // MainWindowControls: read at the moment of use.
    std::string text(TextControl control) const override;
    CheckBoxValue sameAsCityValue() const override;
    bool browserPaneIsActive() const override;

    void fillAd(const AdFile& ad);
    // An unattended run's ad, as the options give it: postings take it
    // rather than read the boxes.
    void postFromAd(AdDefaults ad);
    void fillWorkbookFields(const LaunchOptions& options);
    void StartPlacement();
    void Browse();
    void FillSubCategories();
    void selectTab(int index);
    void openMakerSite();

    PostingEngine& engine() { return *engine_; }
    WorkbookSource& workbook() { return *workbook_; }
    RowLedger& ledger() { return *ledger_; }
    // The engine's own, with the deadline rearmed after them. postRow starts
    // a batch's posting of a row it has read, in `mode`.
    void startPosting();
    void postRow(PostingRow row, PostingMode mode);
    void postTask(PostingRow row, FlowTask task, const std::string& address, PostingMode mode);
    void leavePosting(const std::string& reason = {});
    std::chrono::seconds stepTimeout() const { return settings_.stepTimeout; }
    // The batch that hears what the engine tells, while one is there.
    void setBatchRunner(BatchRunner* runner) { runner_ = runner; }
    // The status bar's text after the row and the step.
    void showActivity(const std::string& activity);
    WebBrowserPane& browserPane() { return *WebBrowser1; }
    QTabWidget& tabs() { return *SSTab1; }
    QComboBox& subCategoryBox() { return *cboSubCategory; }
    QComboBox& categoryBox() { return *cboAdCategory; }
    FlowChoiceBox& flowChoice() { return *cboPostingFlow; }
    // The flow the engine walks: the chosen one once no posting holds the old.
    const Flow& postingFlow() const { return walkedFlow_; }

    // Each completed page load, after the engine's step; and a step that
    // found nothing to act on or whose page did not come. For tests.
    std::function<void(PostingStep stepRun)> afterCompletion;
    std::function<void(const StepFailure& failure)> afterStepFailure;
    // Start Placement has ended: its workbook is open, or it told why not.
    std::function<void()> afterPlacement;
    // Records a flow in `file` while the user posts the current row by hand,
    // from the home page; once a workbook is placed. The file is written when
    // the recording stops (Stop Recording, or the window closing), and the
    // window then offers to rehearse it on the following rows.
    void startRecording(const QString& file);
    void stopRecording(bool offerRehearsal = true);
    bool recording() const { return recording_ != nullptr; }
    // Asks for the file to record into, then records.
    void recordFlowAsked();
    // Walks the current row up to the press that would publish (Rehearse).
    void rehearseCurrentRow();
    // A batch from the window runs as an unattended one: failed postings are
    // held, the verification word has its deadline, messages ask nothing, F2
    // and the flow choice wait. leaveBatch sets the window back.
    void enterBatch();
    void leaveBatch();
    bool inBatch() const { return inBatch_; }
    StepWatchdog& watchdog() { return *watchdog_; }
    // The window's batch and rows panel; none in an unattended run.
    WindowBatch* batch() { return batch_; }
    // True while Start Placement waits for the office.
    bool placing() const { return placing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildBrowserTab(const QPixmap& picture);
    void buildDataTab(const QPixmap& picture);
    void addHeaderLabels(QWidget* tab, int y, bool browserTab);
    void applyFocusRule();
    void buildEngine(const Flow& flow);
    // The engine takes the chosen flow unless a posting under way walks the
    // old one; false while it does.
    bool takeChosenFlow();
    void onPageComplete();
    void offerToContinue();
    void placed(OpenedWorkbook opened, std::int16_t startRow);
    void stepFailed(const StepFailure& failure);
    void rehearsalEnded(std::int16_t row, const std::string& line, bool reachedTheEnd);
    void publishedInRehearsal(const RowOutcome& outcome, const std::string& line);
    bool batchRuns() const;
    void rowEnded(const RowOutcome& outcome, bool durable);

    PostingState& state_;
    OfficeWorker& office_;
    QtMessageSink& messages_;
    bool placing_ = false;
    AdPlacerSettings settings_;

    QTabWidget* SSTab1 = nullptr;
    WebBrowserPane* WebBrowser1 = nullptr;
    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtPrice = nullptr;
    QCheckBox* chkSameAsCity = nullptr;
    QLineEdit* txtLocation = nullptr;
    QPlainTextEdit* txtAdText = nullptr;
    QLineEdit* txtExcelSheetLocation = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLineEdit* txtActiveSheetNo = nullptr;
    QLineEdit* txtStartRowNo = nullptr;
    QLineEdit* txtCitiesColumnNumber = nullptr;
    QLineEdit* txtEMailIdsColumnNumber = nullptr;
    QComboBox* cboAdCategory = nullptr;
    QComboBox* cboSubCategory = nullptr;
    QComboBox* cboReplyOptions = nullptr;
    FlowChoiceBox* cboPostingFlow = nullptr;
    QCheckBox* chkPermissions = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdRehearse = nullptr;
    QPushButton* cmdPostAll = nullptr;
    QPushButton* cmdShowRows = nullptr;
    WindowBatch* batch_ = nullptr;
    BatchRunner* runner_ = nullptr;
    FlowRecording* recording_ = nullptr;
    QPushButton* cmdRecordFlow = nullptr;
    bool inBatch_ = false;
    std::optional<AdDefaults> ad_;
    RehearsalReport rehearsal_;

    IcuCaseMapping upperCase_;
    std::unique_ptr<WorkbookSource> workbook_;
    std::unique_ptr<PostingEngine> engine_;
    Flow walkedFlow_;
    bool flowPending_ = false;
    std::unique_ptr<RowLedger> ledger_;
    StepWatchdog* watchdog_ = nullptr;
    std::string lastActivity_;
    // Which per-row columns the placement found, beside the activity.
    QLabel* adColumnsLabel_ = nullptr;
    QString chooserFileName_;
};

} // namespace quillmoor
