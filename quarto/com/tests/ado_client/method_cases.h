#pragma once

#include "fake_ado_link.h"
#include "message_capture.h"

namespace ado_client {

// What each method does to ADO, returns and shows, case by case.
void checkConnectToDatabase(FakeAdo& fake, quarto::testing::MessageCapture& capture);
// Run last: a server that mishandles omitted parameters may take the process down.
void checkOmittedCredentials(FakeAdo& fake, quarto::testing::MessageCapture& capture);
void checkCreateRecordset(FakeAdo& fake, quarto::testing::MessageCapture& capture);
void checkExecuteCmd(FakeAdo& fake, quarto::testing::MessageCapture& capture);
// The client's own connection in cnnDatabase, and nothing there.
void checkClientConnection(FakeAdo& fake, quarto::testing::MessageCapture& capture);
void checkNulInSqlText(FakeAdo& fake, quarto::testing::MessageCapture& capture);
void checkEarlyBound(FakeAdo& fake, quarto::testing::MessageCapture& capture);

} // namespace ado_client
