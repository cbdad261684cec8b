#pragma once

#include "spreadsheet.h"

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

namespace quillmoor {

enum class OfficeProfile {
    // The user's own office profile (normal use): an office started there is
    // the one the user would get, so it is shared with the user's documents.
    User,
    // A fresh profile in a temporary folder, removed with the engine (tests).
    Throwaway,
};

struct UnoEngineOptions {
    // Where soffice, fundamentalrc and the type libraries live.
    std::string programDir = "/usr/lib/libreoffice/program";
    // The office listens on this named pipe; letters, digits, '.', '_' and '-'.
    std::string pipeName = "quillmoor";
    OfficeProfile profile = OfficeProfile::User;
    // How long start() waits for a new office to take connections.
    std::chrono::milliseconds startTimeout = std::chrono::seconds(60);
    // How long an open or a save (lengthy) and any other call (quick) may
    // take before the office counts as hung; an office we started is then
    // killed, and the next start() starts a fresh one.
    std::chrono::milliseconds quickCallLimit = std::chrono::seconds(10);
    std::chrono::milliseconds lengthyCallLimit = std::chrono::seconds(60);
    // At the end, an office of ours on a throwaway profile is told to end and
    // left to the office watcher, which waits for it and removes its profile
    // once the program is gone: the program's exit does not wait for the
    // office's. For the engine that lives as long as the program.
    bool watcherEndsOffice = false;
};

// Whether `workbook` (one this adapter opened) shows in a window of its office:
// in the user's own office it does, in one the engine started it does not.
bool shownInItsOffice(Workbook& workbook);

// The spreadsheet engine over a LibreOffice Calc process, through UNO.
// An office this engine started is ended with the engine (no orphan process
// stays behind); one it attached to is left running.
class UnoSpreadsheetEngine final : public SpreadsheetEngine {
public:
    // Throws std::invalid_argument for a pipe name the office cannot use.
    explicit UnoSpreadsheetEngine(UnoEngineOptions options = {});
    ~UnoSpreadsheetEngine() override;
    UnoSpreadsheetEngine(const UnoSpreadsheetEngine&) = delete;
    UnoSpreadsheetEngine& operator=(const UnoSpreadsheetEngine&) = delete;

    std::shared_ptr<SpreadsheetApplication> attachRunning() override;
    std::shared_ptr<SpreadsheetApplication> start() override;

    // The office process this engine started and still owns; 0 when none.
    pid_t officeProcessId() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace quillmoor
