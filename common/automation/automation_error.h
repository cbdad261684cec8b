#pragma once

#include "automation/host_error.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace automation {

// An error as the automation host reports it: a number and a description. The
// one error type of Tessel, Quarto and the program's workbook side: the COM
// shells turn it into a failure result with error info, the commands and the
// message boxes show it. The description is UTF-8; clients that speak UTF-16
// get it converted at their edge.
class AutomationError : public std::runtime_error {
public:
    // Any number: the host's, or one passed on from ADO, a driver or a control.
    AutomationError(std::int32_t number, std::string description);
    // The host's error, described in the caller's own words.
    AutomationError(HostError error, std::string description);
    // The host's error with its standard text.
    explicit AutomationError(HostError error);

    std::int32_t number() const { return number_; }
    const std::string& description() const { return description_; }
    bool is(HostError error) const { return number_ == numberOf(error); }

private:
    std::int32_t number_;
    std::string description_;
};

// The host's error with its standard text, a colon and `detail`:
// "Permission denied: 'book.xls' is protected by a password."
AutomationError withDetail(HostError error, std::string_view detail);

} // namespace automation
