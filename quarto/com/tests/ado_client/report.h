#pragma once

// "ok - ado <name>" / "not ok - ado <name> <detail>" lines and their count.
#include <string>
#include <vector>

namespace ado_client {

void check(const std::wstring& name, bool ok, const std::wstring& detail = L"");
// The journal as a whole: on a difference, the first differing line.
void checkLines(const std::wstring& name, const std::vector<std::wstring>& actual,
                const std::vector<std::wstring>& expected);
int failures();

} // namespace ado_client
