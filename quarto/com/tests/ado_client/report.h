#pragma once

// The suite's checks as these tests use them, and the fake's journal
// compared as a whole.
#include "client_checks.h"

#include <string>
#include <vector>

namespace ado_client {

using comkit::testing::check;
using comkit::testing::checkNumber;
using comkit::testing::checkResult;
using comkit::testing::checkShown;
using comkit::testing::checkText;
using comkit::testing::Named;

// On a difference, the first differing line.
void checkLines(const Named& name, const std::vector<std::wstring>& actual,
                const std::vector<std::wstring>& expected);

} // namespace ado_client
