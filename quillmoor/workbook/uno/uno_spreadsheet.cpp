#include "uno_spreadsheet.h"

#include "trace/time_trace.h"

#include "office_failures.h"
#include "office_process.h"
#include "office_profiles.h"
#include "office_watcher.h"
#include "uno_connection.h"
#include "uno_workbook.h"

#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace quillmoor {

using uno::OfficeConnection;
using uno::OfficeProcess;
using uno::Reference;
namespace css = ::com::sun::star;

namespace {

// A starting office takes connections within 0.1–0.2 s: look often.
constexpr auto kRetryInterval = std::chrono::milliseconds(5);
// An office that forwarded our request to one already running on the same
// profile exits at once; that one needs a moment to take the pipe.
constexpr auto kForwardedGrace = std::chrono::seconds(5);
constexpr auto kTerminateWait = std::chrono::seconds(15);
constexpr auto kKillGrace = std::chrono::seconds(3);

bool validPipeName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

std::string seconds(std::chrono::milliseconds span) {
    const auto count = span.count();
    if (count % 1000 == 0)
        return std::to_string(count / 1000) + " s";
    return std::to_string(count) + " ms";
}

// The office at the pipe, or nothing when no office listens there.
std::shared_ptr<OfficeConnection> tryConnect(const UnoEngineOptions& options) {
    try {
        return OfficeConnection::open(
            options.programDir, options.pipeName,
            {.quick = options.quickCallLimit, .lengthy = options.lengthyCallLimit});
    } catch (const css::connection::NoConnectException&) {
        return nullptr;
    } catch (const css::uno::Exception& error) {
        throw uno::cannotReachOffice(
            "The program on pipe '" + options.pipeName +
            "' does not answer as a spreadsheet application: " + uno::toUtf8(error.Message));
    }
}

std::vector<Reference<css::uno::XInterface>> openComponents(const OfficeConnection& connection) {
    std::vector<Reference<css::uno::XInterface>> components;
    const Reference<css::container::XEnumeration> items =
        connection.desktop()->getComponents()->createEnumeration();
    while (items->hasMoreElements()) {
        Reference<css::uno::XInterface> component(items->nextElement(), css::uno::UNO_QUERY);
        if (component.is())
            components.push_back(component);
    }
    return components;
}

} // namespace

struct UnoSpreadsheetEngine::State {
    UnoEngineOptions options;
    std::shared_ptr<uno::OpenWorkbooks> workbooks = std::make_shared<uno::OpenWorkbooks>();
    // Set only while an office we started runs.
    std::unique_ptr<OfficeProcess> process;
    std::shared_ptr<OfficeConnection> processConnection;
    std::string profileDir;

    std::shared_ptr<SpreadsheetApplication> application(std::shared_ptr<OfficeConnection> link) {
        // While we own the office on this pipe, one that stops answering is killed.
        if (process) {
            const pid_t group = process->id();
            link->setHangHandler([group] { kill(-group, SIGKILL); });
        }
        // In the user's own office the user watches the marks and may save;
        // one we started stays out of sight.
        return std::make_shared<uno::UnoApplication>(
            std::move(link), workbooks,
            options.profile == OfficeProfile::User ? uno::defaultProfileDir() : profileDir,
            process == nullptr);
    }
    std::string makeProfileDir();
    void removeProfileDir() noexcept;
    std::shared_ptr<OfficeConnection> waitForOffice();
    void stopOffice() noexcept;
};

std::string UnoSpreadsheetEngine::State::makeProfileDir() {
    std::string pattern = uno::throwawayProfilePattern();
    if (!mkdtemp(pattern.data()))
        throw uno::cannotStartOffice(": no temporary profile folder (" +
                                     std::error_code(errno, std::generic_category()).message() +
                                     ").");
    return pattern;
}

void UnoSpreadsheetEngine::State::removeProfileDir() noexcept {
    if (profileDir.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(profileDir, ignored);
    uno::OfficeWatcher::forgetFolder(profileDir);
    profileDir.clear();
}

std::shared_ptr<OfficeConnection> UnoSpreadsheetEngine::State::waitForOffice() {
    const auto started = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> exited;
    for (;;) {
        std::shared_ptr<OfficeConnection> connection;
        try {
            connection = tryConnect(options);
        } catch (const automation::AutomationError&) {
            // Half up: the pipe exists before the office answers on it.
        }
        if (connection)
            return connection;
        const auto now = std::chrono::steady_clock::now();
        if (!exited && process->exitStatus())
            exited = now;
        // Status 0 may mean our request went to an office that already ran.
        if (exited && (*process->exitStatus() != 0 || now - *exited > kForwardedGrace))
            throw uno::cannotStartOffice(
                ": '" + options.programDir + "/soffice' ended with status " +
                std::to_string(*process->exitStatus()) + " before it took connections.");
        if (now - started > options.startTimeout)
            throw uno::cannotStartOffice(": '" + options.programDir +
                                         "/soffice' did not answer on pipe '" + options.pipeName +
                                         "' within " + seconds(options.startTimeout) + ".");
        std::this_thread::sleep_for(kRetryInterval);
    }
}

void UnoSpreadsheetEngine::State::stopOffice() noexcept {
    if (!process)
        return;
    bool othersOpen = false;
    bool toldToEnd = false;
    for (const auto& workbook : workbooks->all())
        workbook->close();
    try {
        std::shared_ptr<OfficeConnection> connection = processConnection;
        if (!connection && !process->exitStatus())
            connection = tryConnect(options);
        if (connection && connection->alive()) {
            connection->call(uno::CallLength::Quick, [&] {
                for (const auto& component : openComponents(*connection)) {
                    // A throwaway profile is ours alone; in the user's profile a
                    // document we did not load belongs to the user: keep the office.
                    if (options.profile == OfficeProfile::User) {
                        othersOpen = true;
                        break;
                    }
                    const Reference<css::util::XCloseable> closeable(component,
                                                                     css::uno::UNO_QUERY);
                    if (closeable.is())
                        closeable->close(true);
                }
                if (othersOpen)
                    return;
                toldToEnd = true;
                connection->desktop()->terminate();
            });
        }
    } catch (...) {
        // The bridge drops while the office ends; the wait below decides.
    }
    processConnection.reset();
    if (toldToEnd && options.watcherEndsOffice && options.profile == OfficeProfile::Throwaway &&
        uno::OfficeWatcher::started()) {
        // Ours alone: the watcher waits for it and removes its profile.
        uno::OfficeWatcher::groupEnding(process->id());
        process->release();
        process.reset();
        profileDir.clear();
        return;
    }
    if (othersOpen) {
        process->release();
    } else if (!process->waitForExit(kTerminateWait)) {
        process->stop(kKillGrace);
    }
    uno::OfficeWatcher::forgetProcessGroup(process->id());
    process.reset();
    if (!othersOpen)
        removeProfileDir();
}

UnoSpreadsheetEngine::UnoSpreadsheetEngine(UnoEngineOptions options)
    : state_(std::make_unique<State>()) {
    if (!validPipeName(options.pipeName))
        throw std::invalid_argument("pipe name '" + options.pipeName +
                                    "': use 1 to 64 letters, digits, '.', '_' or '-'");
    state_->options = std::move(options);
}

UnoSpreadsheetEngine::~UnoSpreadsheetEngine() {
    trace::mark("office stopping");
    state_->stopOffice();
    state_->removeProfileDir();
    trace::mark("office stopped");
}

std::shared_ptr<SpreadsheetApplication> UnoSpreadsheetEngine::attachRunning() {
    std::shared_ptr<OfficeConnection> connection = tryConnect(state_->options);
    if (!connection)
        throw uno::cannotReachOffice(
            "No spreadsheet application is running: nothing listens on pipe '" +
            state_->options.pipeName + "'.");
    return state_->application(std::move(connection));
}

std::shared_ptr<SpreadsheetApplication> UnoSpreadsheetEngine::start() {
    State& state = *state_;
    if (state.process && state.process->exitStatus())
        state.stopOffice(); // ours ended by itself: start afresh
    if (state.process) {
        if (auto connection = tryConnect(state.options))
            return state.application(std::move(connection));
    }
    // A second office on a pipe already taken could not be reached, and ending
    // it later could hit the wrong one.
    if (tryConnect(state.options))
        throw uno::cannotReachOffice(
            "Cannot start a new spreadsheet application: one already runs on pipe '" +
            state.options.pipeName + "'.");

    std::vector<std::string> arguments{"--headless",  "--invisible", "--nologo",
                                       "--norestore", "--nodefault", "--nolockcheck"};
    std::vector<std::string> settings;
    if (state.options.profile == OfficeProfile::Throwaway) {
        state.removeProfileDir();
        state.profileDir = state.makeProfileDir();
        uno::OfficeWatcher::watchFolder(state.profileDir);
        arguments.push_back("-env:UserInstallation=" + uno::toUtf8(uno::fileUrl(state.profileDir)));
        // The office's own temporary files go with the profile, however it ends.
        const std::string temporary = state.profileDir + "/tmp";
        std::error_code ignored; // without it the office uses the usual folder
        std::filesystem::create_directory(temporary, ignored);
        settings.push_back("TMPDIR=" + temporary);
    }
    if (const auto version = uno::officeVersion(state.options.programDir))
        uno::seedNewProfile(state.options.profile == OfficeProfile::User ? uno::defaultProfileDir()
                                                                         : state.profileDir,
                            *version);
    arguments.push_back("--accept=pipe,name=" + state.options.pipeName + ";urp;");
    const std::string program = state.options.programDir + "/soffice";
    try {
        state.process = std::make_unique<OfficeProcess>(program, arguments, settings);
        uno::OfficeWatcher::watchProcessGroup(state.process->id());
    } catch (const std::system_error& error) {
        state.removeProfileDir();
        throw uno::cannotStartOffice(" '" + program + "': " + error.code().message() + ".");
    }
    try {
        std::shared_ptr<OfficeConnection> connection = state.waitForOffice();
        if (state.process->exitStatus()) {
            // Our launch handed the request to an office already running on
            // this profile: that one is the user's, not ours to end.
            uno::OfficeWatcher::forgetProcessGroup(state.process->id());
            state.process.reset();
        } else {
            state.processConnection = connection;
        }
        return state.application(std::move(connection));
    } catch (...) {
        state.process->stop(kKillGrace);
        uno::OfficeWatcher::forgetProcessGroup(state.process->id());
        state.process.reset();
        state.removeProfileDir();
        throw;
    }
}

bool shownInItsOffice(Workbook& workbook) {
    auto* ours = dynamic_cast<uno::UnoWorkbook*>(&workbook);
    return ours != nullptr && ours->shown();
}

pid_t UnoSpreadsheetEngine::officeProcessId() const {
    return state_->process ? state_->process->id() : 0;
}

} // namespace quillmoor
