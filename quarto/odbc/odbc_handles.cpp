/*
 * Ties the life of ODBC handles to C++ objects and turns a failed allocation into an exception.
 * Connections share one environment, which goes when its last holder lets go.
 */
#include "odbc_handles.h"

#include "odbc_error.h"

#include "text/utf_convert.h"

#include <sqlext.h>

#include <mutex>

namespace quarto::odbc {

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    const SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
    if (SQL_SUCCEEDED(rc))
        return;
    handle_ = nullptr;
    if (type == SQL_HANDLE_ENV)
        raise(AdoError::Unspecified, "the ODBC driver manager gave no environment");
    // A failed allocation reports on the parent.
    raiseDiagnostic(type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, parent);
}

Handle::~Handle() {
    if (handle_ != nullptr)
        SQLFreeHandle(type_, handle_);
}

void Handle::check(SQLRETURN rc) const {
    odbc::check(rc, type_, handle_);
}

// The static pointer is weak, so it does not keep the environment alive; a later call makes a new
// one. The lock stops two threads from each making one.
std::shared_ptr<Handle> sharedEnvironment() {
    static std::mutex mutex;
    static std::weak_ptr<Handle> current;
    const std::lock_guard lock(mutex);
    if (auto environment = current.lock())
        return environment;
    auto environment = std::make_shared<Handle>(SQL_HANDLE_ENV, nullptr);
    environment->check(SQLSetEnvAttr(environment->get(), SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    // Stored only once the version is set, so a failed setup is never shared.
    current = environment;
    return environment;
}

NarrowText::NarrowText(std::u16string_view text) : text_(text::toUtf8(text)) {}

} // namespace quarto::odbc
