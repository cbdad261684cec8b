#pragma once

#include "automation/automation_error.h"
#include "automation_string.h"
#include "late_bound.h"

#include <windows.h>

#include <oaidl.h>
#include <string>

namespace quarto::com {

using comkit::longArgument;
using comkit::missingArgument;
using comkit::objectArgument;

// A text argument for a late-bound ADO call, owning its string.
class TextArgument {
public:
    explicit TextArgument(const std::u16string& text);
    TextArgument(const TextArgument&) = delete;
    TextArgument& operator=(const TextArgument&) = delete;
    ~TextArgument() { VariantClear(&value_); }
    operator const VARIANT&() const { return value_; }

private:
    VARIANT value_;
};

// A variant's value as a Long or a Boolean, or the host's type-mismatch error.
std::int32_t longValue(comkit::Variant& value);
bool booleanValue(comkit::Variant& value);

// Runs one late-bound call; a failure becomes the core's error with the callee's
// number and description.
template <class Call> decltype(auto) adoCall(Call&& call) {
    try {
        return call();
    } catch (const comkit::DispatchError& error) {
        throw automation::AutomationError(error.number(), comkit::utf8Of(error.description()));
    }
}

} // namespace quarto::com
