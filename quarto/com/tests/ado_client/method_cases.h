#pragma once

#include "fake_ado_link.h"
#include "message_box_watch.h"

namespace ado_client {

// What each method does to ADO, returns and shows, case by case.
void checkConnectToDatabase(FakeAdo& fake, MessageBoxWatch& watch);
// Run last: a server that mishandles omitted parameters may take the process down.
void checkOmittedCredentials(FakeAdo& fake, MessageBoxWatch& watch);
void checkCreateRecordset(FakeAdo& fake, MessageBoxWatch& watch);
void checkExecuteCmd(FakeAdo& fake, MessageBoxWatch& watch);
// The client's own connection in cnnDatabase, and nothing there.
void checkClientConnection(FakeAdo& fake, MessageBoxWatch& watch);
void checkNulInSqlText(FakeAdo& fake, MessageBoxWatch& watch);
void checkEarlyBound(FakeAdo& fake, MessageBoxWatch& watch);

} // namespace ado_client
