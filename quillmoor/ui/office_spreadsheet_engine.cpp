#include "office_spreadsheet_engine.h"

#include "uno_spreadsheet.h"

#include <QString>

#include <string>
#include <unistd.h>

namespace quillmoor {

std::unique_ptr<SpreadsheetEngine> makeOfficeSpreadsheetEngine() {
    UnoEngineOptions options;
    if (qEnvironmentVariable("QUILLMOOR_OFFICE_PROFILE") == "throwaway") {
        options.profile = OfficeProfile::Throwaway;
        options.pipeName = "quillmoor-" + std::to_string(getpid());
        options.watcherEndsOffice = true;
    }
    return std::make_unique<UnoSpreadsheetEngine>(options);
}

} // namespace quillmoor
