#pragma once

// Late-bound calls through the suite's shared client checks, with what these
// tests add: property gets, rsName by reference and a compact result text.
#include "client_checks.h"

#include <string>

namespace ado_client {

using comkit::testing::Arguments;
using comkit::testing::call;
using comkit::testing::hex;
using comkit::testing::idOf;
using Outcome = comkit::testing::CallResult;

void get(IDispatch* object, const wchar_t* name, Outcome& outcome);
void put(IDispatch* object, const wchar_t* name, Arguments& value, Outcome& outcome,
         WORD flags = DISPATCH_PROPERTYPUT);

// rsName by reference: the callee writes through to `slot`, which the caller owns.
VARIANT slotArgument(IDispatch** slot);

// "I2 -1", "BSTR [x]", "DISPATCH", ...: enough to tell results apart.
std::wstring describe(const VARIANT& value);
// "0x00000000 I4 0", or "0x80020009 scode 0x80004005 [text]" for an exception.
std::wstring summary(const Outcome& outcome);

} // namespace ado_client
