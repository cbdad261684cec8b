// Drives Quarto.clsDatabase against the fake ADO registered in the prefix and
// checks what the component does to ADO, what it returns and what it shows.
#include "fake_ado_link.h"
#include "fake_self_check.h"
#include "message_box_watch.h"
#include "method_cases.h"
#include "report.h"

#include <windows.h>

#include <cstdio>

int wmain() {
    using namespace ado_client;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    MessageBoxWatch watch;
    check(L"message box hook installed", watch.installed());
    FakeAdo fake;
    const bool loaded = fake.load();
    check(L"fake ADO registered for ADO's classes", loaded, fake.problem());
    if (loaded) {
        checkFakeAdo(fake);
        checkConnectToDatabase(fake, watch);
        checkCreateRecordset(fake, watch);
        checkExecuteCmd(fake, watch);
        checkClientConnection(fake, watch);
        checkNulInSqlText(fake, watch);
        checkEarlyBound(fake, watch);
        checkOmittedCredentials(fake, watch);
    }
    CoUninitialize();
    if (failures() == 0)
        std::printf("pass: quarto_ado_client\n");
    return 0;
}
