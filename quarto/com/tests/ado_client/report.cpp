#include "report.h"

#include <algorithm>
#include <cstdio>

namespace ado_client {
namespace {
int failed = 0;
} // namespace

void check(const std::wstring& name, bool ok, const std::wstring& detail) {
    if (ok) {
        std::printf("ok - ado %ls\n", name.c_str());
    } else {
        ++failed;
        std::printf("not ok - ado %ls %ls\n", name.c_str(), detail.c_str());
    }
    std::fflush(stdout);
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

int failures() {
    return failed;
}

} // namespace ado_client
