#pragma once

// Journal text of an argument: its variant type and value, e.g. `I4 -1`,
// `BSTR "MSDASQL"`, `DISPATCH Connection#1`, `BOOL -1`, `missing` (an omitted
// optional argument), `BYREF BSTR "x"`.
#include <windows.h>

#include <oaidl.h>
#include <string>

namespace fake_ado {

std::wstring variantText(const VARIANT& value);

} // namespace fake_ado
