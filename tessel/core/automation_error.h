#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessel {

// The one error type of the component: the COM shell turns it into a failure
// result with error info, the command prints it. Numbers are the automation
// host's run-time error numbers.
class AutomationError : public std::runtime_error {
public:
    AutomationError(std::int32_t number, const std::string& description)
        : std::runtime_error(description), number_(number) {}

    std::int32_t number() const { return number_; }
    std::string description() const { return what(); }

private:
    std::int32_t number_;
};

inline constexpr std::int32_t kOverflowError = 6;
inline constexpr std::int32_t kObjectNotSetError = 91;

[[noreturn]] inline void raiseOverflow() {
    throw AutomationError(kOverflowError, "Overflow");
}

[[noreturn]] inline void raiseObjectNotSet() {
    throw AutomationError(kObjectNotSetError, "Object variable or With block variable not set");
}

} // namespace tessel
