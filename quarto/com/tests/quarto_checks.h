#pragma once

#include "client_checks.h"
#include "message_capture.h"
#include "quarto.h"
#include "variant.h"

// The groups of checks the Quarto client runs, one file each.
namespace quarto::testing {

using comkit::referenceTo;
using comkit::variantOf;
using comkit::testing::Arguments;
using comkit::testing::call;
using comkit::testing::CallResult;
using comkit::testing::check;
using comkit::testing::checkNumber;
using comkit::testing::checkObject;
using comkit::testing::checkRaised;
using comkit::testing::checkResult;
using comkit::testing::checkReturned;
using comkit::testing::checkShown;
using comkit::testing::checkText;
using comkit::testing::hex;
using comkit::testing::quoted;
using comkit::testing::textOf;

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

// The boxes `capture` saw, each as its caption, text, buttons and whether it
// had an icon or an owner, "" for none; clears the capture.
std::wstring takeMessages(MessageCapture& capture);
// What takeMessages gives for the component's one plain box showing `text`:
// caption "Quarto", an OK button alone, no icon, no owner.
std::wstring plainMessage(const std::wstring& text);

} // namespace quarto::testing
