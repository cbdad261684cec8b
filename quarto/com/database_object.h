/*
 * Declares the automation object through which clients reach the database core. It owns the core
 * together with the three services the core is built on: ADO for data, a message box for messages
 * and the ODBC installer for data sources. The methods keep no state of their own beside these
 * members.
 */
#pragma once

#include "ado_data_access.h"
#include "automation_object.h"
#include "cls_database.h"
#include "message_box_notifier.h"
#include "odbc_installer.h"
#include "quarto.h"

namespace quarto::com {

// clsDatabase: maps each member of _clsDatabase onto the portable core, which
// holds the one field, cnnDatabase.
class DatabaseObject final : public comkit::AutomationObject<_clsDatabase> {
public:
    // Its ProgID, class name and the source of its errors.
    static constexpr wchar_t kProgId[] = L"Quarto.clsDatabase";

    DatabaseObject();

    STDMETHODIMP get_cnnDatabase(_Connection** cnnDatabase) override;
    STDMETHODIMP cnnDatabaseSlot(_Connection* cnnDatabase) override;
    STDMETHODIMP putref_cnnDatabase(_Connection* cnnDatabase) override;
    STDMETHODIMP ConnectToDatabase(BSTR* strDSN, BSTR* strUName, BSTR* strUPass,
                                   LONG* result) override;
    STDMETHODIMP CreateRecordset(_Recordset** rsName, LockTypeEnum* LockType,
                                 CursorTypeEnum* CursorType, BSTR* strSource,
                                 VARIANT* result) override;
    STDMETHODIMP ExecuteCmd(BSTR* strSQL, short* nDatabaseType, LONG* result) override;
    STDMETHODIMP CreateDSN(BSTR* strDSN, short* intDriverNumber, BSTR* strDatabaseFileName,
                           BSTR* strAppPath, BSTR* strUName, BSTR* strPWD, LONG* result) override;

private:
    AdoDataAccess dataAccess_;
    MessageBoxNotifier notifier_;
    OdbcInstaller installer_;
    // Must stay below the three members it is built from: they are constructed first and destroyed
    // after it, so the core never outlasts them.
    clsDatabase database_{dataAccess_, notifier_, installer_};
};

} // namespace quarto::com
