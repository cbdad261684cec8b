#include "report.h"

#include <algorithm>

namespace ado_client {

void checkLines(const Named& name, const std::vector<std::wstring>& actual,
                const std::vector<std::wstring>& expected) {
    const auto [got, want] =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const std::wstring line = L"line " + std::to_wstring(got - actual.begin() + 1) + L" ";
    check(name, got == actual.end() && want == expected.end(),
          line + (want != expected.end() ? comkit::testing::quoted(*want) : L"(end)"),
          line + (got != actual.end() ? comkit::testing::quoted(*got) : L"(end)"));
}

} // namespace ado_client
