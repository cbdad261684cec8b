#include "artwork.h"
#include "auto_pilot.h"
#include "cli/help_rows.h"
#include "frm_ad_placer.h"
#include "frm_splash.h"
#include "launch_options.h"
#include "office_spreadsheet_engine.h"
#include "office_watcher.h"
#include "office_worker.h"
#include "posting_state.h"
#include "qt_message_sink.h"
#include "quit_on_signal.h"
#include "row_check_run.h"
#include "suite_version.h"
#include "toolkit_messages.h"
#include "trace/time_trace.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kExitUsage = 2;

// `quiet`: the engine's own log lines kept out.
void prepareWebEngine(bool quiet) {
    // Chromium will not start its sandbox as root; everyone else keeps it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Each unless the user's own flags name it already.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const auto add = [&flags](const QByteArray& name, const QByteArray& flag) {
        if (!flags.contains(name))
            flags += " " + flag;
    };
    // A batch goes through pages faster than a person does: past 200 page
    // loads in 10 s Chromium takes it for a page caught in a loop and stops
    // loading what the pane asks for. The step deadline covers such a page.
    add("--disable-ipc-flooding-protection", "--disable-ipc-flooding-protection");
    // The pages' scripts are small: a script heap kept small takes 45 MB off
    // the page's process, at no cost in speed measured. With a first limit
    // of 1 MB on its old generation, the 8 MB of garbage a posting's pages
    // leave is collected as it comes, not all at once: 8 MB off the peaks,
    // at the same speed.
    add("--js-flags", "--js-flags=\"--optimize-for-size --initial-old-space-size=1\"");
    // Without a sandbox to set up, the zygote processes only hold memory
    // (35 MB): the page's process starts without them.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") || flags.contains("--no-sandbox"))
        add("--no-zygote", "--no-zygote");
    // Chromium writes its own log lines straight to standard error, in every
    // process it starts: fatal ones only.
    if (quiet && !flags.contains("--enable-logging"))
        add("--log-level", "--log-level=3");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

// What needs no window: help, the version and --check answer without a
// display. Nothing when the arguments ask for the window (or hold the
// toolkit's own options, which only the application object knows).
std::optional<int> answerWithoutWindow(const quillmoor::LaunchParse& parsed) {
    if (std::holds_alternative<quillmoor::HelpRequested>(parsed)) {
        std::fputs(quillmoor::launchUsage().toUtf8().constData(), stdout);
        return 0;
    }
    if (std::holds_alternative<quillmoor::VersionRequested>(parsed)) {
        std::fputs(suite::versionLine("quillmoor").c_str(), stdout);
        return 0;
    }
    const auto* options = std::get_if<quillmoor::LaunchOptions>(&parsed);
    if (options == nullptr || !options->check)
        return std::nullopt;
    const auto engine = quillmoor::makeOfficeSpreadsheetEngine();
    return quillmoor::runRowCheck(*options, *engine);
}

// The toolkit takes options of one dash (-platform, -style ...); with none of
// them given, a usage error is ours alone and needs no display to be told.
bool mayHoldToolkitOptions(const QStringList& given) {
    return std::any_of(given.begin(), given.end(), [](const QString& argument) {
        return argument.size() > 1 && argument.startsWith('-') && !argument.startsWith("--");
    });
}

// No display to reach, and no platform of the user's own choosing.
bool withoutDisplay(const QStringList& given) {
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
           qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !given.contains("-platform");
}

// A scheduled batch has no screen and needs none: it runs on the toolkit's
// offscreen platform. The window has nowhere to go: one line, not the
// toolkit's abort.
std::optional<int> placeWithoutDisplay(const quillmoor::LaunchOptions* options,
                                       const QStringList& given) {
    if (!withoutDisplay(given))
        return std::nullopt;
    if (options != nullptr && options->autoPost) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::nullopt;
    }
    std::fputs("quillmoor: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY "
               "is set); --auto posts a batch without one\n",
               stderr);
    return 1;
}

int refuse(const quillmoor::LaunchError& error) {
    const std::string problem = error.message.toStdString();
    if (error.ofTheCommandLine)
        std::fputs(cli::usageError("quillmoor", "[OPTIONS]", problem).c_str(), stderr);
    else
        std::fprintf(stderr, "quillmoor: %s\n", problem.c_str());
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    quillmoor::trace::mark("launch");
    std::atexit([] { quillmoor::trace::mark("exit"); });
    // Before any thread: the office we start must not outlive us, even by kill -9.
    quillmoor::uno::OfficeWatcher::start();
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const auto early = quillmoor::parseLaunchOptions(given);
    if (const auto answered = answerWithoutWindow(early))
        return *answered;
    if (const auto* error = std::get_if<quillmoor::LaunchError>(&early);
        error != nullptr && !mayHoldToolkitOptions(given))
        return refuse(*error);
    const auto* earlyOptions = std::get_if<quillmoor::LaunchOptions>(&early);
    if (const auto refused = placeWithoutDisplay(earlyOptions, given))
        return *refused;

    // Options the toolkit takes leave the first reading an error: then the
    // flag is looked for by its name.
    const bool quiet = !quillmoor::toolkitMessagesAskedFor(
        earlyOptions != nullptr ? earlyOptions->verbose : given.contains("--verbose"));
    prepareWebEngine(quiet);
    if (quiet)
        quillmoor::keepToolkitMessagesOut();
    QApplication app(argc, argv);
    QApplication::setApplicationName("QUILLMOOR");
    QGuiApplication::setDesktopFileName("org.quillmoor.Quillmoor"); // its desktop entry
    QApplication::setWindowIcon(quillmoor::programIcon());
    quillmoor::trace::mark("toolkit up");

    const auto parsed = quillmoor::parseLaunchOptions(QApplication::arguments().mid(1));
    if (const auto answered = answerWithoutWindow(parsed))
        return *answered;
    if (const auto* error = std::get_if<quillmoor::LaunchError>(&parsed))
        return refuse(*error);
    const auto& options = std::get<quillmoor::LaunchOptions>(parsed);

    // One posting state for the whole run.
    quillmoor::PostingState state;
    quillmoor::QtMessageSink messages(options.autoPost);
    const auto spreadsheets = quillmoor::makeOfficeSpreadsheetEngine();
    // The office starts now, on a thread of its own: it is usually ready before
    // the user has typed the ad, and a batch's home page loads meanwhile.
    quillmoor::OfficeWorker office(*spreadsheets);
    office.warmUp();
    std::unique_ptr<quillmoor::frmAdPlacer> window;

    quillmoor::AutoPilot* pilot = nullptr; // owned by the window

    // Ended by a signal: as if the window were closed, then 128 + the signal.
    quillmoor::QuitOnSignal quitOnSignal([&window, &pilot](int signal) {
        const std::string why = "ended by signal " + std::to_string(signal);
        if (pilot)
            pilot->interrupt(why);
        else
            std::fprintf(stderr, "quillmoor: %s\n", why.c_str());
        if (window)
            window->close();
        QApplication::exit(128 + signal);
    });

    auto showMainWindow = [&] {
        window = std::make_unique<quillmoor::frmAdPlacer>(
            state, office, messages,
            quillmoor::AdPlacerSettings{
                .homePageAddress = options.homePage.toStdString(),
                .makerSiteAddress = "qrc:/quillmoor/about.html",
                .recordPath =
                    options.record ? std::optional(options.record->toStdString()) : std::nullopt,
                .unattended = options.autoPost,
                .stepTimeout = options.stepTimeout,
                .namedColumns = options.adColumns,
                .flow = options.flowGiven
                            ? std::optional(quillmoor::NamedFlow{*options.flowGiven, options.flow})
                            : std::nullopt,
                .memoryFile =
                    QSettings(QSettings::IniFormat, QSettings::UserScope, "quillmoor", "quillmoor")
                        .fileName(),
                .homePageGiven = options.homePageGiven,
                .browserProfiles = quillmoor::browser::profileFoldersForThisRun()});
        quitOnSignal.install(); // the window's browser pane started the engine
        if (options.ad)
            window->fillAd(*options.ad);
        window->fillWorkbookFields(options);
        // An unattended run posts the ad the options give, not the boxes' text.
        if (options.autoPost && options.ad)
            window->postFromAd(quillmoor::adDefaultsOf(*options.ad));
        pilot =
            options.autoPost
                ? new quillmoor::AutoPilot(*window,
                                           {.onFailure = options.onFailure,
                                            .resume = options.resume,
                                            .repostUnconfirmed = options.repostUnconfirmed,
                                            .rehearse = options.rehearse,
                                            .retryFailed = options.retryFailed,
                                            .task = options.task,
                                            .pause = options.pause},
                                           {.exitWhenDone = options.exitWhenDone,
                                            .evidenceDir = options.evidenceDir.value_or(QString())})
                : nullptr;
        window->showMaximized();
        quillmoor::trace::mark("window shown");
        if (pilot)
            window->afterPlacement = [&pilot] { pilot->begin(); };
        else if (options.recordFlow)
            // The first placement that opens the workbook starts the recording.
            window->afterPlacement = [&window, file = *options.recordFlow,
                                      started = false]() mutable {
                if (started || !window->workbook().hasWorksheet())
                    return;
                started = true;
                window->startRecording(file);
            };
        if (options.start)
            QTimer::singleShot(0, window.get(), [&window] { window->StartPlacement(); });
    };

    // Nobody is there to dismiss the splash of an unattended run.
    if (options.noSplash || options.autoPost) {
        showMainWindow();
    } else {
        auto* splash = new quillmoor::frmSplash(showMainWindow);
        splash->show();
    }
    const int code = QApplication::exec();
    quillmoor::trace::mark("event loop ended");
    window.reset();
    quillmoor::trace::mark("window gone");
    return code;
}
