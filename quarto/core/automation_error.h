#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quarto {

// The one error type of the component: a number and a description, as the
// automation host reports them. The methods turn it into a message and a
// result; the COM shell turns an escaped one into a failure result.
class AutomationError : public std::runtime_error {
public:
    AutomationError(std::int32_t number, std::u16string description);

    std::int32_t number() const { return number_; }
    const std::u16string& description() const { return description_; }

private:
    std::int32_t number_;
    std::u16string description_;
};

// Run-time error numbers of the automation host that the core raises itself.
inline constexpr std::int32_t kInvalidProcedureCall = 5;
inline constexpr std::int32_t kOverflowError = 6;
inline constexpr std::int32_t kOutOfMemory = 7;
inline constexpr std::int32_t kObjectNotSet = 91;

// What a binding raises when the library it loads, or the function it looks
// up there, cannot be found (the host's errors 53 and 453).
AutomationError libraryNotFound(const std::u16string& library);
AutomationError entryPointNotFound(const std::u16string& function, const std::u16string& library);

} // namespace quarto
