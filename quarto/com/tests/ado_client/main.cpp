// Drives Quarto.clsDatabase against the fake ADO registered in the prefix and
// checks what the component does to ADO, what it returns and what it shows.
#include "client_checks.h"
#include "fake_ado_link.h"
#include "fake_self_check.h"
#include "message_capture.h"
#include "method_cases.h"
#include "report.h"

#include <windows.h>

int wmain() {
    using namespace ado_client;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    quarto::testing::MessageCapture capture;
    FakeAdo fake;
    const bool loaded = fake.load();
    check(L"fake ADO registered for ADO's classes", loaded, L"loaded", fake.problem());
    if (loaded) {
        checkFakeAdo(fake);
        checkConnectToDatabase(fake, capture);
        checkCreateRecordset(fake, capture);
        checkExecuteCmd(fake, capture);
        checkClientConnection(fake, capture);
        checkNulInSqlText(fake, capture);
        checkEarlyBound(fake, capture);
        checkOmittedCredentials(fake, capture);
    }
    CoUninitialize();
    return comkit::testing::finish("quarto_ado_client");
}
