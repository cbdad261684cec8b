/*
 * Builds the window's two tabs and ties the posting engine, the workbook, the ledger, the watchdog
 * and the browser pane together. Start Placement reads the numbers on the data tab and has the
 * office open the workbook; placed() takes the result and brings the pane to the front. From then
 * on keys reach the engine through eventFilter() and completed pages through onPageComplete(), and
 * the watchdog is armed anew after both. recording_, inBatch_ and placing_ hold back an F2 that
 * would cross work under way. Closing ends a batch and a recording before the workbook goes.
 */
#include "frm_ad_placer.h"

#include "batch_runner.h"

#include "trace/time_trace.h"
#include "window_batch.h"

#include "artwork.h"
#include "clickable_label.h"
#include "durable_record_file.h"
#include "flow_recording.h"
#include "picture_box.h"
#include "picture_faces.h"
#include "placement_numbers.h"
#include "step_watchdog.h"
#include "sub_category_table.h"
#include "web_browser_pane.h"
#include "window_fonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>

#include <algorithm>

namespace quillmoor {
namespace {

const QString kCaption =
    QString(7, ' ') + QString(80, '-') + " QUILLMOOR " + QString(80, '-') + " ";
const QString kPaleBlueStyle = "background-color: rgb(239, 244, 252);";

// A combo box's list is shown sorted ignoring case, whatever the order items are added in.
void setSortedItems(QComboBox& box, QStringList items) {
    std::sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    box.clear();
    box.clearEditText();
    box.addItems(items);
    // Adding items to an empty combo box selects the first one, so the selection and the edit text
    // are cleared once more: the box opens with nothing chosen.
    box.setCurrentIndex(-1);
    box.clearEditText();
}

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList adCategories() {
    QStringList categories;
    for (const auto& entry : subCategoryTable())
        categories << qText(entry.category);
    return categories;
}

QComboBox* makeComboBox(QWidget* parent, const QRect& geometry) {
    auto* box = new QComboBox(parent);
    // Editable, so a text that is not in the list can be typed; NoInsert keeps Enter from adding
    // it to the list.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(geometry);
    box->setStyleSheet(kPaleBlueStyle);
    return box;
}

// A caption runs from its place to the next control on its row, less a small gap.
struct LabelSpec {
    // Becomes part of the object name: 14 gives Label1_14.
    int index;
    const char* text;
    QPoint at;
    QFont font;
    QColor colour;
    // The x at which the next control begins. "Ad Title" starts at 13 and its room ends at 106,
    // which leaves 106 - 13 - 2 = 91 pixels for the text.
    int roomEnd;
};
constexpr int kCaptionGap = 2;
// Both tabs of the strip are this size.
const QSize kTabSize(480, 20);

// Qt numbers F1 to F24 without gaps, so the distance from F1 carries over: F5 gives kKeyF1 + 4.
// The -1 for other keys keeps them from the engine, as eventFilter() passes on codes above 0.
int keyCodeOf(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return kKeyF1 + (qtKey - Qt::Key_F1);
    return -1;
}

QString chooserStartFolder() {
    const QString desktop = QDir::home().filePath("Desktop");
    return QDir(desktop).exists() ? desktop : QDir::homePath();
}

} // namespace

frmAdPlacer::frmAdPlacer(PostingState& state, OfficeWorker& office, QtMessageSink& messages,
                         AdPlacerSettings settings)
    : state_(state), office_(office), messages_(messages), settings_(std::move(settings)) {
    setObjectName("frmAdPlacer");
    setWindowTitle(kCaption);
    setWindowIcon(programIcon());
    resize(1016, 741);

    // One picture behind the window, its panels, its tabs and its buttons.
    const QPixmap picture = backgroundPicture();
    auto* background = new PictureBox(this, picture);
    setCentralWidget(background);
    SSTab1 = new PictureTabWidget(picture, kTabSize, background);
    SSTab1->setGeometry(5, 0, 1011, 717);
    SSTab1->tabBar()->setFont(windowFont("Tahoma", 9.75, true));
    // The browser tab is added first and so has index 0, the data tab 1; selectTab() and
    // applyFocusRule() count on that. The header labels come after both, because they read the
    // names of both tabs.
    buildBrowserTab(picture);
    buildDataTab(picture);
    SSTab1->setCurrentIndex(1);
    addHeaderLabels(SSTab1->widget(0), 0, true);
    addHeaderLabels(SSTab1->widget(1), 2, false);

    // The order follows the dependencies: the ledger is given the workbook, and the engine the
    // flow of cboPostingFlow, which buildDataTab() has made.
    workbook_ = std::make_unique<WorkbookSource>(office_.engine(), messages_, *this);
    ledger_ = std::make_unique<RowLedger>(
        *workbook_, messages_,
        [](const std::string& path) { return std::make_unique<DurableRecordFile>(path); },
        settings_.recordPath);
    ledger_->listen(
        [this](const RowOutcome& outcome, bool durable) { rowEnded(outcome, durable); });
    buildEngine(cboPostingFlow->chosen().flow);
    // A batch stops on a workbook or office failure, once it has been told.
    workbook_->setErrorListener([this](const automation::AutomationError& error) {
        // The listener is set once and outlives single batches, so it has to allow for there being
        // no runner.
        if (runner_ != nullptr)
            runner_->workbookFailed(error.description());
    });
    // A batch gives the user's verification word five deadlines' time.
    watchdog_ = new StepWatchdog(
        *engine_, settings_.stepTimeout,
        settings_.unattended ? std::optional(5 * settings_.stepTimeout) : std::nullopt, this);
    connect(cboPostingFlow, &FlowChoiceBox::flowChosen, this, [this] {
        // The choice is marked as pending first; when takeChosenFlow() cannot take it up now, the
        // status bar says so and eventFilter() tries again at the next F2 in the pane.
        flowPending_ = true;
        if (takeChosenFlow())
            return;
        showActivity("the flow \"" + cboPostingFlow->chosen().flow.name +
                     "\" is walked from the next posting on");
    });
    WebBrowser1->setCompletionHandler([this] { onPageComplete(); });
    // A page that works by script, read again: no new page, so no new deadline.
    WebBrowser1->setLookHandler([this] { engine_->onPageLooked(); });
    // Nobody is there to answer a file dialog in a batch.
    WebBrowser1->setUnattended(settings_.unattended);

    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { applyFocusRule(); });
    SSTab1->installEventFilter(this);
    SSTab1->tabBar()->installEventFilter(this);
    cboAdCategory->installEventFilter(this);
    txtExcelSheetLocation->installEventFilter(this);
    // On the application, not just the window, because a key press goes to the widget that has the
    // focus, such as a child of the pane. eventFilter() picks out the ones that concern this
    // window.
    qApp->installEventFilter(this);
    messages_.setParent(this);

    adColumnsLabel_ = new QLabel(this);
    adColumnsLabel_->setObjectName("adColumnsLabel");
    statusBar()->addPermanentWidget(adColumnsLabel_);

    // A run of the window's own gets the rows panel and the Batch menu.
    if (!settings_.unattended) {
        // Made in this branch alone, so a null batch_ elsewhere in the window means an unattended
        // run.
        batch_ = new WindowBatch(*this);
        // The Batch menu takes its row above the pictures, not from them.
        resize(width(), height() + menuBar()->sizeHint().height());
        connect(cmdPostAll, &QPushButton::clicked, batch_, &WindowBatch::postAll);
        connect(cmdShowRows, &QPushButton::clicked, batch_, &WindowBatch::toggleRows);
    } else {
        cmdShowRows->setEnabled(false);
    }
    // A batch needs a placed workbook.
    cmdPostAll->setEnabled(false);

    // Comes once the handlers, the watchdog and the status labels exist, as loading the home page
    // leads to completed pages that use them.
    engine_->onWindowLoad();
    watchdog_->rearm();
    showActivity("opened the home page");
}

// Hands the window over to a batch: messages ask no one, and the controls that would start another
// posting or change the flow are off. leaveBatch() undoes it, so a setting added here needs its
// counterpart there.
void frmAdPlacer::enterBatch() {
    inBatch_ = true;
    engine_->setAfterStepFailure(AfterStepFailure::HoldPosting);
    watchdog_->setUserLimit(5 * settings_.stepTimeout);
    messages_.setUnattended(true);
    cboPostingFlow->setEnabled(false);
    cmdOpen->setEnabled(false);
    cmdRehearse->setEnabled(false);
    cmdPostAll->setEnabled(false);
}

void frmAdPlacer::leaveBatch() {
    inBatch_ = false;
    // Back to what the window was opened with, not to fixed values: in an unattended run
    // HoldPosting, the user limit and the silent messages stay as they are.
    engine_->setAfterStepFailure(settings_.unattended ? AfterStepFailure::HoldPosting
                                                      : AfterStepFailure::KeepCounting);
    watchdog_->setUserLimit(settings_.unattended ? std::optional(5 * settings_.stepTimeout)
                                                 : std::nullopt);
    messages_.setUnattended(settings_.unattended);
    // Switched on whatever the batch left it at; enterBatch() does not touch it.
    workbook_->setStoring(true);
    cboPostingFlow->setEnabled(true);
    cmdOpen->setEnabled(true);
    cmdRehearse->setEnabled(true);
    cmdPostAll->setEnabled(workbook_->hasWorksheet());
}

frmAdPlacer::~frmAdPlacer() {
    // Events can still be sent while the members are being destroyed, and eventFilter() would then
    // read members that are gone.
    qApp->removeEventFilter(this);
}

void frmAdPlacer::buildBrowserTab(const QPixmap& picture) {
    // Has no parent yet, because addTab() gives it one and with it an owner.
    auto* Picture2 = new PictureBox(nullptr, picture);
    SSTab1->addTab(Picture2, "Craigslist...");
    // Without profiles in the settings the pane is given a null pointer; otherwise the profiles
    // become the pane's own.
    WebBrowser1 = new WebBrowserPane(
        Picture2, settings_.browserProfiles
                      ? std::make_unique<browser::BrowserProfiles>(*settings_.browserProfiles)
                      : nullptr);
    WebBrowser1->setObjectName("WebBrowser1");
    WebBrowser1->setGeometry(2, 9, 998, 676);
}

// The labels lie over the tab strip and so are children of SSTab1, not of the page they belong to.
// Qt would not hide them with the page, which is why each one follows currentChanged itself.
void frmAdPlacer::addHeaderLabels(QWidget* tab, int y, bool browserTab) {
    // Each tab names both tabs over the strip; the name of the other tab selects it.
    const QFont font = windowFont("Times New Roman", 11.25, true);
    const int strip = SSTab1->tabBar()->sizeHint().height();
    // A label shows the name of a tab on that tab, centred on the strip from its y.
    auto make = [&](int named, int x, const QString& name) {
        const QString text = SSTab1->tabText(named);
        // The tabs lie side by side, 480 wide. The name of tab 1 at x 761 may take 2 * 480 - 761 -
        // 2 = 197 pixels, that of tab 0 at x 216 may take 480 - 216 - 2 = 262. In height, y is
        // left free above and below.
        const QSize room((named + 1) * kTabSize.width() - x - kCaptionGap, strip - 2 * y);
        auto* label = new ClickableLabel(text, SSTab1);
        label->setObjectName(name);
        label->setFont(fittedFont(font, text, room));
        label->setStyleSheet("color: rgb(0, 0, 128); background: transparent;");
        label->adjustSize();
        label->move(x, y + (strip - label->height()) / 2);
        // Sets the first state, as currentChanged is not sent for the tab that is already in
        // front.
        label->setVisible(SSTab1->indexOf(tab) == SSTab1->currentIndex());
        connect(SSTab1, &QTabWidget::currentChanged, label, [this, label, tab] {
            label->setVisible(SSTab1->currentWidget() == tab);
            label->raise();
        });
        return label;
    };
    if (browserTab) {
        make(0, 216, "Label1_13");
        connect(make(1, 761, "lblTab12"), &ClickableLabel::clicked, this, [this] { selectTab(1); });
    } else {
        connect(make(0, 216, "lblTab21"), &ClickableLabel::clicked, this, [this] { selectTab(0); });
        make(1, 761, "Label1_15");
    }
}

void frmAdPlacer::buildDataTab(const QPixmap& picture) {
    auto* Picture1 = new PictureBox(nullptr, picture);
    SSTab1->addTab(Picture1, "Settings...");

    // Made before the controls: later siblings are drawn on top, so the frames stay behind them.
    for (const QRect& frame :
         {QRect(2, 5, 1000, 286), QRect(2, 291, 1000, 70), QRect(4, 360, 1000, 105)}) {
        auto* shape = new ShapeFrame(Picture1);
        shape->setGeometry(frame);
    }

    const QFont captionFont = windowFont("Times New Roman", 9.75, true);
    const QFont instructionFont = windowFont("Tahoma", 9.75, true);
    const QColor black(0, 0, 0);
    const int panelEnd = 1000;
    const int logoStart = 768;
    const LabelSpec labels[] = {
        {0, "Ad Title", {13, 17}, captionFont, black, 106},
        {2, "Price", {640, 17}, captionFont, black, 676},
        {3, "Use City As Location", {780, 17}, captionFont, black, 900},
        {1, "Ad Text", {13, 44}, captionFont, black, 106},
        {6, "Sheet Number", {13, 333}, captionFont, black, 106},
        {7, "Starting Row Number", {155, 335}, captionFont, black, 302},
        {14, "Cities are in column number", {352, 334}, captionFont, black, 511},
        {16, "EMail-Ids are in column number", {560, 334}, captionFont, black, 739},
        {19, "Ad Category", {13, 372}, captionFont, black, 106},
        {20, "Ad Sub Category", {350, 372}, captionFont, black, 466},
        {10, "Reply Options", {13, 404}, captionFont, black, 106},
        {21, "Posting Flow", {650, 372}, captionFont, black, 750},
        {11,
         "Ok for others to contact you about other services, products or commercial interests.",
         {30, 442},
         captionFont,
         black,
         panelEnd},
        {4,
         "Step 1: Copy your ad data in the above textboxes... ",
         {16, 607},
         instructionFont,
         black,
         logoStart},
        {8,
         "Step 2: Press <F2> key to start placing ad...",
         {16, 629},
         instructionFont,
         black,
         logoStart},
        {9,
         "Note : Press \"F5\" if Five letter verification word is not displayed...",
         {16, 651},
         instructionFont,
         black,
         logoStart},
        {18,
         "Best viewed on 1024 X 768 screen resolution...",
         {17, 669},
         windowFont("Tahoma", 12, true),
         QColor(255, 0, 0),
         logoStart},
    };
    for (const auto& props : labels) {
        auto* label = new QLabel(props.text, Picture1);
        label->setObjectName(QString("Label1_%1").arg(props.index));
        // The height is left open, so the width alone decides how far the font has to shrink.
        label->setFont(
            fittedFont(props.font, props.text,
                       QSize(props.roomEnd - props.at.x() - kCaptionGap, QWIDGETSIZE_MAX)));
        label->setStyleSheet(
            QString("color: %1; background: transparent;").arg(props.colour.name()));
        label->adjustSize();
        label->move(props.at);
    }
    auto* sheetLocation = new QLabel("Excel Sheet Location", Picture1);
    sheetLocation->setObjectName("Label1_5");
    sheetLocation->setWordWrap(true);
    sheetLocation->setStyleSheet("background: transparent;");
    sheetLocation->setGeometry(13, 294, 79, 32);
    // Comes after the text and the geometry, since both are read here. The text may wrap, so it is
    // fitted to the height of the box as well as its width.
    sheetLocation->setFont(fittedFont(captionFont, sheetLocation->text(),
                                      sheetLocation->contentsRect().size(), Qt::TextWordWrap));

    const QFont boxFont = windowFont("Verdana", 9.75, false);
    const struct {
        // A reference to the window's own pointer, so the loop below fills txtTitle and the others
        // by assigning to `box`.
        QLineEdit*& box;
        const char* name;
        QRect geometry;
    } textBoxes[] = {
        {txtTitle, "txtTitle", {106, 16, 515, 24}},
        {txtPrice, "txtPrice", {676, 16, 49, 24}},
        {txtLocation, "txtLocation", {900, 16, 87, 24}},
        {txtExcelSheetLocation, "txtExcelSheetLocation", {106, 305, 495, 24}},
        {txtActiveSheetNo, "txtActiveSheetNo", {106, 333, 41, 24}},
        {txtStartRowNo, "txtStartRowNo", {302, 333, 41, 24}},
        {txtCitiesColumnNumber, "txtCitiesColumnNumber", {511, 333, 41, 24}},
        {txtEMailIdsColumnNumber, "txtEMailIdsColumnNumber", {739, 333, 41, 24}},
    };
    for (const auto& props : textBoxes) {
        props.box = new QLineEdit(Picture1);
        props.box->setObjectName(props.name);
        props.box->setGeometry(props.geometry);
        props.box->setFont(boxFont);
        props.box->setStyleSheet(kPaleBlueStyle);
    }
    txtAdText = new QPlainTextEdit(Picture1);
    txtAdText->setObjectName("txtAdText");
    txtAdText->setGeometry(106, 44, 881, 235);
    txtAdText->setFont(boxFont);
    txtAdText->setStyleSheet(kPaleBlueStyle);
    txtAdText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    chkSameAsCity = new QCheckBox(Picture1);
    chkSameAsCity->setObjectName("chkSameAsCity");
    chkSameAsCity->setGeometry(765, 17, 13, 13);
    chkPermissions = new QCheckBox(Picture1);
    chkPermissions->setObjectName("chkPermissions");
    chkPermissions->setGeometry(13, 444, 13, 13);

    cboAdCategory = makeComboBox(Picture1, {106, 372, 169, 24});
    cboAdCategory->setObjectName("cboAdCategory");
    setSortedItems(*cboAdCategory, adCategories());
    cboSubCategory = makeComboBox(Picture1, {466, 372, 161, 24});
    cboSubCategory->setObjectName("cboSubCategory");
    // Starts with the same list as the category box; FillSubCategories() replaces it once a
    // category is set or its box is left.
    setSortedItems(*cboSubCategory, adCategories());
    cboReplyOptions = makeComboBox(Picture1, {106, 406, 521, 24});
    cboReplyOptions->setObjectName("cboReplyOptions");
    setSortedItems(
        *cboReplyOptions,
        {"do not show any email address (make sure to put a phone # or other contact info in the "
         "body "
         "of your posting!)",
         "reply to: <anonymous relay address> (craigslist anonymizes your real address and relays "
         "replies to it)",
         "use this email address as my reply-to"});

    cboPostingFlow = new FlowChoiceBox(messages_, settings_.memoryFile, settings_.flow, Picture1);
    cboPostingFlow->setObjectName("cboPostingFlow");
    cboPostingFlow->setGeometry(750, 372, 237, 24);
    cboPostingFlow->setStyleSheet(kPaleBlueStyle);

    cmdBrowse = new PictureButton("...", picture, Picture1);
    cmdBrowse->setObjectName("cmdBrowse");
    cmdBrowse->setGeometry(602, 305, 31, 19);
    cmdBrowse->setFont(windowFont("Tahoma", 12, true));
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    auto* browseHint = new QLabel("Press \"F3\"' key to browse for Excel File", Picture1);
    browseHint->setObjectName("Label1_12");
    browseHint->setFont(windowFont("Tahoma", 8.25, true));
    browseHint->setStyleSheet("color: rgb(128, 0, 0);");
    browseHint->move(640, 307);
    browseHint->hide();

    cmdOpen = new PictureButton("&Start Placement", picture, Picture1);
    cmdOpen->setObjectName("cmdOpen");
    cmdOpen->setGeometry(200, 524, 617, 24);
    cmdOpen->setFont(windowFont("Times New Roman", 12, true, true));
    connect(cmdOpen, &QPushButton::clicked, this, [this] { StartPlacement(); });
    // The batch's buttons beneath it: all rows, a rehearsal of this one, the rows panel.
    cmdPostAll = new PictureButton("Post &All Rows", picture, Picture1);
    cmdPostAll->setObjectName("cmdPostAll");
    cmdPostAll->setGeometry(200, 554, 201, 24);
    cmdPostAll->setFont(windowFont("Times New Roman", 12, true, true));
    cmdPostAll->setToolTip("Post every row from the first one, as a batch (F6)");
    cmdShowRows = new PictureButton("Show the Ro&ws", picture, Picture1);
    cmdShowRows->setObjectName("cmdShowRows");
    cmdShowRows->setGeometry(616, 554, 201, 24);
    cmdShowRows->setFont(windowFont("Times New Roman", 12, true, true));
    cmdShowRows->setToolTip("Show or hide the rows of the batch and how each ended (F9)");
    cmdRehearse = new PictureButton("Re&hearse This Row", picture, Picture1);
    cmdRehearse->setObjectName("cmdRehearse");
    cmdRehearse->setGeometry(408, 554, 201, 24);
    cmdRehearse->setFont(windowFont("Times New Roman", 12, true, true));
    // The text ends where rehearseCurrentRow() takes over; the button itself checks nothing about
    // the row or the workbook.
    cmdRehearse->setToolTip("Walk the current row through the posting flow up to the press that "
                            "would publish, publishing nothing");
    connect(cmdRehearse, &QPushButton::clicked, this, [this] { rehearseCurrentRow(); });
    cmdRecordFlow = new PictureButton("Record &Flow...", picture, Picture1);
    cmdRecordFlow->setObjectName("cmdRecordFlow");
    cmdRecordFlow->setGeometry(750, 406, 237, 24);
    cmdRecordFlow->setFont(windowFont("Times New Roman", 12, true, true));
    cmdRecordFlow->setToolTip("Post the current row by hand while the program writes the flow "
                              "of the site's pages, with the row's values as placeholders");
    connect(cmdRecordFlow, &QPushButton::clicked, this, [this] { recordFlowAsked(); });

    auto* Image1 = new ClickableLabel(Picture1);
    Image1->setObjectName("Image1");
    Image1->setGeometry(768, 611, 223, 61);
    Image1->setPixmap(makerLogo(QSize(223, 61)));
    Image1->setCursor(Qt::PointingHandCursor);
    connect(Image1, &ClickableLabel::clicked, this, [this] { openMakerSite(); });
}

std::string frmAdPlacer::text(TextControl control) const {
    switch (control) {
    case TextControl::AdCategory:
        return cboAdCategory->currentText().toStdString();
    case TextControl::SubCategory:
        return cboSubCategory->currentText().toStdString();
    case TextControl::AdText:
        return txtAdText->toPlainText().toStdString();
    case TextControl::Title:
        return txtTitle->text().toStdString();
    case TextControl::Price:
        return txtPrice->text().toStdString();
    case TextControl::Location:
        return txtLocation->text().toStdString();
    case TextControl::WorkbookLocation:
        return txtExcelSheetLocation->text().toStdString();
    case TextControl::ReplyOptions:
        return cboReplyOptions->currentText().toStdString();
    }
    // Reached for a value outside the enum; the listed controls have all returned above.
    return {};
}

CheckBoxValue frmAdPlacer::sameAsCityValue() const {
    switch (chkSameAsCity->checkState()) {
    case Qt::Unchecked:
        return CheckBoxValue::Clear;
    case Qt::Checked:
        return CheckBoxValue::Ticked;
    case Qt::PartiallyChecked:
        return CheckBoxValue::Grey;
    }
    return CheckBoxValue::Clear;
}

bool frmAdPlacer::browserPaneIsActive() const {
    return WebBrowser1->containsFocus();
}

// A field that is absent leaves its box as it is, while one that is present but empty clears it.
// An ad with just a price therefore keeps the title and text typed before.
void frmAdPlacer::fillAd(const AdFile& ad) {
    if (ad.title)
        txtTitle->setText(*ad.title);
    if (ad.body)
        txtAdText->setPlainText(*ad.body);
    if (ad.price)
        txtPrice->setText(*ad.price);
    if (ad.location)
        txtLocation->setText(*ad.location);
    if (ad.sameAsCity)
        chkSameAsCity->setChecked(*ad.sameAsCity);
    if (ad.category) {
        cboAdCategory->setEditText(*ad.category);
        FillSubCategories(); // as leaving the category box would
    }
    // Has to follow the category: FillSubCategories() clears this box together with its edit text.
    if (ad.subCategory)
        cboSubCategory->setEditText(*ad.subCategory);
}

void frmAdPlacer::postFromAd(AdDefaults ad) {
    ad_ = std::move(ad);
    // Takes ad_ and not `ad`, whose contents have been moved out by now.
    engine_->setAd(ad_);
}

// The values go into the boxes as text, unchecked, and replace what was typed there. They are read
// as numbers in StartPlacement(), so a bad value from the command line is told in the same way as
// a typed one.
void frmAdPlacer::fillWorkbookFields(const LaunchOptions& options) {
    const struct {
        const std::optional<QString>& value;
        QLineEdit* box;
    } fields[] = {
        {options.workbook, txtExcelSheetLocation},
        {options.sheet, txtActiveSheetNo},
        {options.startRow, txtStartRowNo},
        {options.cityColumn, txtCitiesColumnNumber},
        {options.emailColumn, txtEMailIdsColumnNumber},
    };
    for (const auto& field : fields)
        if (field.value)
            field.box->setText(*field.value);
}

void frmAdPlacer::FillSubCategories() {
    // The text is lower-cased before the lookup, so typing "For Sale" or "for sale" asks for the
    // same category. If no names come back, the box ends up empty.
    QStringList entries;
    for (const auto& name : subCategoriesOf(cboAdCategory->currentText().toLower().toStdString()))
        entries << qText(name);
    setSortedItems(*cboSubCategory, entries);
}

// Reads the four numbers and goes one of three ways: nothing to place ends quietly, a bad number
// is told, and good ones have the workbook opened. The first two call afterPlacement here, as
// placed() will not run for them and whoever waits for the end would hear nothing.
void frmAdPlacer::StartPlacement() {
    const auto reading = readPlacementNumbers({txtStartRowNo->text().toStdString(),
                                               txtActiveSheetNo->text().toStdString(),
                                               txtCitiesColumnNumber->text().toStdString(),
                                               txtEMailIdsColumnNumber->text().toStdString()});
    // A second press while a workbook opens must not start another opening. afterPlacement is not
    // called, because placed() will do so for the first press.
    if (placing_) {
        showActivity("Start Placement waits: the workbook is still opening");
        return;
    }
    if (std::holds_alternative<NoPlacement>(reading)) {
        if (afterPlacement)
            afterPlacement();
        return;
    }
    if (const auto* error = std::get_if<PlacementError>(&reading)) {
        messages_.show(error->message, kApplicationTitle, MessageIcon::Exclamation);
        if (afterPlacement)
            afterPlacement();
        return;
    }
    const auto& numbers = std::get<PlacementNumbers>(reading);
    // The row and the columns are set before the office is asked, so they are in place by the time
    // placed() looks for the ad's columns.
    engine_->placeAt(numbers.startRow);
    workbook_->useColumns(numbers.cityColumn, numbers.mailColumn);
    // The office works on its own thread; the window stays live meanwhile.
    placing_ = true;
    // Qt keeps override cursors on a stack, so this one needs exactly one restore, which placed()
    // does first thing.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const std::string path = text(TextControl::WorkbookLocation);
    showActivity("opening " + path +
                 (office_.officeSettled() ? "" : " (waiting for the office to start)"));
    // Copied, because `numbers` refers into `reading`, which is gone when this method returns,
    // while the callback runs later.
    const std::int16_t startRow = numbers.startRow;
    office_.open(path, numbers.sheet,
                 [this, startRow](OpenedWorkbook opened) { placed(std::move(opened), startRow); });
}

// The second half of StartPlacement(), run once the office has answered. It runs for a failed
// opening too: the steps that need a worksheet are then skipped, but the cursor, placing_, the
// change of tab and afterPlacement are still seen to.
void frmAdPlacer::placed(OpenedWorkbook opened, std::int16_t startRow) {
    QApplication::restoreOverrideCursor();
    placing_ = false;
    takeChosenFlow();
    workbook_->adoptWorkbook(std::move(opened));
    std::string found;
    if (workbook_->hasWorksheet()) {
        workbook_->findAdColumns(startRow, settings_.namedColumns);
        found = describeColumns(workbook_->adColumns());
        adColumnsLabel_->setText(QString::fromStdString(found));
        // The label has the bare text and the status line gets it after a "; ". Without a
        // worksheet `found` stays empty and that line ends with the row number.
        found = "; " + found;
    }
    // Asked when a user is there to answer; an unattended run keeps the row that StartPlacement()
    // gave the engine.
    if (workbook_->hasWorksheet() && !settings_.unattended)
        offerToContinue();
    if (workbook_->hasWorksheet() && batch_ != nullptr)
        batch_->fill(startRow);
    // inBatch_ is tested as well, so that a placement ending during a batch does not switch on a
    // button that enterBatch() has switched off.
    cmdPostAll->setEnabled(workbook_->hasWorksheet() && batch_ != nullptr && !inBatch_);
    selectTab(0);
    WebBrowser1->giveFocus();
    watchdog_->rearm();
    showActivity("started the placement at row " + std::to_string(startRow) + found);
    trace::mark("placed");
    // Called last, as the callback may start a batch and then needs the workbook, the flow and the
    // pane ready.
    if (afterPlacement)
        afterPlacement();
}

void frmAdPlacer::offerToContinue() {
    const std::string& path = workbook_->workbookPath();
    // The ledger is searched by the workbook's path, so rows posted from another workbook do not
    // count. With none on record there is no question.
    const auto posted = ledger_->publishedRows(path).summary(path);
    if (!posted)
        return;
    const std::string question = std::to_string(posted->rows) +
                                 " rows of this workbook were posted already (the last: row " +
                                 std::to_string(posted->last.row) + " at " + posted->last.ended +
                                 "). Continue after them?";
    // The question names the last posted row, but the count goes on from the highest one. If row
    // 10 was posted after row 12, the user reads of row 10 and the placement continues after 12.
    // On a no, the engine stays at the row from the data tab.
    if (messages_.ask(question, kApplicationTitle))
        engine_->placeAt(nextCount(posted->highestRow));
}

void frmAdPlacer::Browse() {
    // What the chooser reports after a cancel is what it held before: the path box gets it either
    // way.
    const QString chosen =
        QFileDialog::getOpenFileName(this, "Browse for Excel Workbook", chooserStartFolder(),
                                     "(*.xls) (*.xls);;(*.xlsx) (*.xlsx);;(*.ods) (*.ods)");
    // Changed by a real choice and not by a cancel: after picking a.xls, a cancel the next time
    // gives a.xls again.
    if (!chosen.isEmpty())
        chooserFileName_ = chosen;
    txtExcelSheetLocation->setText(chooserFileName_);
}

void frmAdPlacer::selectTab(int index) {
    SSTab1->setCurrentIndex(index);
}

// Runs when the tab changes and when the tab strip gets the focus, so the focus moves on to the
// pane or the title. That matters for keys: F5 reloads the page when the pane has the focus, and
// so it works right after a change of tab.
void frmAdPlacer::applyFocusRule() {
    if (SSTab1->currentIndex() == 0)
        WebBrowser1->giveFocus();
    else
        txtTitle->setFocus();
}

void frmAdPlacer::openMakerSite() {
    WebBrowser1->navigate(settings_.makerSiteAddress);
    selectTab(0);
}

void frmAdPlacer::onPageComplete() {
    // What the user does is recorded: the engine stays out of it.
    if (recording_ != nullptr) {
        // A page with frames completes several times; the recording hears of the top page alone.
        if (WebBrowser1->completingTopPage())
            recording_->pageCompleted();
        return;
    }
    // Read before the engine runs, because handling the page can move state_ on. afterCompletion
    // is told the step that ran, not the one that comes next.
    const PostingStep stepRun = state_.intStep;
    trace::mark("step begins");
    engine_->onDocumentComplete();
    trace::mark("step ends");
    // The step that now waits for its page gets the full time.
    watchdog_->rearm();
    // The text is the old one, but the row and step in front of it are read afresh and may have
    // changed.
    showActivity(lastActivity_);
    if (afterCompletion)
        afterCompletion(stepRun);
}

void frmAdPlacer::showActivity(const std::string& activity) {
    // Kept so that onPageComplete() can show it again beside a new row or step.
    lastActivity_ = activity;
    statusBar()->showMessage(QString("Row %1   Step %2   %3")
                                 .arg(state_.intCurrentRow)
                                 .arg(QString::fromStdString(stepLabel(state_.intStep)))
                                 .arg(QString::fromStdString(activity)));
}

// Sees the events of the whole application and handles three kinds: function keys, the focus
// leaving the category box, and the focus reaching the tab strip. Key presses are watched but not
// used up, so they still reach their widget.
bool frmAdPlacer::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Qt offers an unused key press to the parents in turn, and the filter sees it at each of
    // them. Comparing with the focus widget counts it once, and the ancestor test leaves out keys
    // typed in other windows.
    if (type == QEvent::KeyPress && watched == QApplication::focusWidget() &&
        isAncestorOf(QApplication::focusWidget())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = keyCodeOf(key->key());
        if (code == kKeyF3 && watched == txtExcelSheetLocation)
            Browse();
        // The refusals below apply when the pane has the focus. With the focus elsewhere F2 goes
        // to the engine like the other function keys, and the engine can ask browserPaneIsActive()
        // itself.
        const bool paneHadFocus = browserPaneIsActive();
        // The first branch that fits wins, and the order matters: takeChosenFlow() changes the
        // flow when it can, so it is tried after the recording, the batch and the opening workbook
        // have been ruled out.
        if (code == kKeyF2 && recording_ != nullptr && paneHadFocus) {
            // The user posts the recorded row by hand: no posting of the engine's crosses it.
            showActivity("F2 waits: a flow is being recorded (Stop Recording ends it)");
        } else if (code == kKeyF2 && inBatch_ && paneHadFocus) {
            // The batch posts the rows; a second posting would cross it.
            showActivity("F2 waits: a batch is running (pause or stop it from the Batch menu)");
        } else if (code == kKeyF2 && placing_ && paneHadFocus) {
            // Politely: the posting would need the workbook that is still opening.
            showActivity("F2 waits: the workbook is still opening");
        } else if (code == kKeyF2 && paneHadFocus && !takeChosenFlow()) {
            // The next posting walks the chosen flow: the one under way walks the old.
            leavePosting("left for the posting flow \"" + cboPostingFlow->chosen().flow.name +
                         "\"");
            showActivity("F2 waits: the flow \"" + cboPostingFlow->chosen().flow.name +
                         "\" starts from the home page; press F2 again once it is back");
        } else if (code > 0) {
            // Also reached by F3 in the path box, after Browse() has returned. Keys that are not
            // function keys have the code -1 and stop short of this.
            engine_->onKeyDown(code);
            watchdog_->rearm();
        }
        if (code == kKeyF5 && paneHadFocus)
            WebBrowser1->reload();
        // False lets the key go on to the widget that has the focus.
        return false;
    }
    // Only a focus that moves on inside the window leaves the category box: its own list
    // popping up, or the window losing the focus to another one, does not.
    if (watched == cboAdCategory && type == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            FillSubCategories();
    }
    // A click on a tab or the Tab key can put the focus on the strip; it is sent on to the pane or
    // the title.
    if ((watched == SSTab1 || watched == SSTab1->tabBar()) && type == QEvent::FocusIn)
        applyFocusRule();
    return QMainWindow::eventFilter(watched, event);
}

void frmAdPlacer::recordFlowAsked() {
    // A recording is made from the current row's values, so it needs an open worksheet; without
    // one nothing is asked.
    if (!workbook_->requireWorksheet())
        return;
    const QString file = QFileDialog::getSaveFileName(this, "Record the Posting Flow in",
                                                      chooserStartFolder(), "(*.yaml) (*.yaml)");
    // An empty name is a cancel. A name typed without the ending gets it: mysite becomes
    // mysite.yaml, and mysite.yaml stays.
    if (!file.isEmpty())
        startRecording(file.endsWith(".yaml") ? file : file + ".yaml");
}

// Asks first and ends things afterwards, so a no leaves the window and its batch as they were.
// Then the batch stops, the recording is written, the office finishes its openings, the engine is
// told and the workbook closes last, while the steps before it may still need it.
void frmAdPlacer::closeEvent(QCloseEvent* event) {
    // A batch of the window's own is stopped first, when the user agrees.
    if (batch_ != nullptr && batch_->running()) {
        // A batch's messages ask no one; this question is the user's own.
        messages_.setUnattended(settings_.unattended);
        const bool stop =
            messages_.ask("A batch is running. Stop it and close the window?", kApplicationTitle);
        // Back to the batch's setting whatever the answer: after a no the batch goes on, and after
        // a yes stop() still runs as part of it, with messages that wait for no one.
        messages_.setUnattended(true);
        if (!stop) {
            // Without ignore() Qt would go on to close the window.
            event->ignore();
            return;
        }
        batch_->stop();
    }
    // A recording ends as Stop Recording ends it: its file is written.
    stopRecording(false);
    // A workbook still opening is kept, to be saved with the others.
    trace::mark("close");
    office_.finishAll();
    engine_->windowClosing();
    workbook_->CloseWorkbook();
    trace::mark("workbook closed");
    event->accept();
}

} // namespace quillmoor
