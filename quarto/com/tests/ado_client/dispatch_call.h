#pragma once

// Late-bound calls through the suite's shared client checks, with what these
// tests add: property gets, rsName by reference and a compact result text.
#include "client_checks.h"
#include "variant.h"

#include <string>

namespace ado_client {

using comkit::referenceTo;
using comkit::variantOf;
using comkit::testing::Arguments;
using comkit::testing::call;
using comkit::testing::hex;
using comkit::testing::idOf;
using Outcome = comkit::testing::CallResult;

void get(IDispatch* object, const wchar_t* name, Outcome& outcome);
void put(IDispatch* object, const wchar_t* name, Arguments& value, Outcome& outcome,
         WORD flags = DISPATCH_PROPERTYPUT);

using comkit::testing::describe;
using comkit::testing::summary;

} // namespace ado_client
