#pragma once

#include "client_checks.h"
#include "message_capture.h"
#include "quarto.h"

// The groups of checks the Quarto client runs, one file each.
namespace quarto::testing {

using comkit::testing::Arguments;
using comkit::testing::call;
using comkit::testing::CallResult;
using comkit::testing::check;
using comkit::testing::hex;

// Sets cnnDatabase late-bound, by reference unless `flags` says otherwise.
HRESULT storeConnection(IDispatch* database, IDispatch* connection,
                        WORD flags = DISPATCH_PROPERTYPUTREF);

// Identity, dispatch identifiers, function table, file, cnnDatabase, unloading.
void checkFrame(IDispatch* database);
void checkUnload();

// The methods' error paths and results over a connection the client stores.
void checkMethods(IDispatch* database, MessageCapture& capture);

// CreateDSN through the installer of the Wine prefix, and the installer binding.
void checkCreateDsn(IDispatch* database, MessageCapture& capture);

// Whether `capture` saw exactly one box with this text, the caption "Quarto",
// an OK button alone, no icon and no owner; clears the capture.
bool showedOneMessage(MessageCapture& capture, const std::wstring& text);

} // namespace quarto::testing
