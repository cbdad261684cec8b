/*
 * Builds errors from a number and a text: the HostError constructors and withDetail all end in the
 * constructor taking a plain number, which copies the description into runtime_error before moving
 * it into description_.
 */
#include "automation/automation_error.h"

namespace automation {

AutomationError::AutomationError(std::int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

AutomationError::AutomationError(HostError error, std::string description)
    : AutomationError(numberOf(error), std::move(description)) {}

AutomationError::AutomationError(HostError error)
    : AutomationError(error, std::string(standardText(error))) {}

AutomationError withDetail(HostError error, std::string_view detail) {
    std::string description(standardText(error));
    description.append(": ").append(detail);
    return AutomationError(error, std::move(description));
}

} // namespace automation
