/*
 * Passes wide names and journal comparisons on to the shared test reporter. checkLines reduces two
 * lists to their first difference and reports through check, which converts the name to UTF-8.
 */
#include "report.h"

#include "client_checks.h"

#include <windows.h>

#include <algorithm>

namespace ado_client {

void check(const std::wstring& name, bool ok, const std::wstring& detail) {
    // The first conversion only measures. As the length is passed explicitly, no terminator is
    // counted and the string gets its exact size.
    std::string narrow(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, name.data(),
                                                                    static_cast<int>(name.size()),
                                                                    nullptr, 0, nullptr, nullptr)),
                       '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), narrow.data(),
                        static_cast<int>(narrow.size()), nullptr, nullptr);
    comkit::testing::check(narrow, ok, detail);
}

void checkLines(const std::wstring& name, const std::vector<std::wstring>& actual,
                const std::vector<std::wstring>& expected) {
    const auto [got, want] =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    std::wstring detail;
    if (got != actual.end() || want != expected.end())
        detail = L"line " + std::to_wstring(got - actual.begin() + 1) + L": got [" +
                 (got != actual.end() ? *got : L"(end)") + L"] want [" +
                 (want != expected.end() ? *want : L"(end)") + L"]";
    check(name, detail.empty(), detail);
}

} // namespace ado_client
