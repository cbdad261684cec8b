#pragma once

// The suite's "ok"/"not ok" lines for names built from wide text, and the
// fake's journal compared as a whole.
#include <string>
#include <vector>

namespace ado_client {

void check(const std::wstring& name, bool ok, const std::wstring& detail = L"");
// On a difference, the first differing line.
void checkLines(const std::wstring& name, const std::vector<std::wstring>& actual,
                const std::vector<std::wstring>& expected);

} // namespace ado_client
