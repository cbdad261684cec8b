#pragma once

#include <sql.h>

#include <memory>
#include <string>

namespace quarto::odbc {

// Owns one ODBC handle and frees it when it goes.
class Handle {
public:
    Handle(SQLSMALLINT type, SQLHANDLE parent);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return handle_; }
    SQLSMALLINT type() const { return type_; }
    // Raises this handle's diagnostic unless `rc` reports success.
    void check(SQLRETURN rc) const;

private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = nullptr;
};

// The process's ODBC 3 environment, shared by every connection that lives.
std::shared_ptr<Handle> sharedEnvironment();

// Pointer views of UTF-16 text for the wide ODBC calls.
inline SQLWCHAR* wide(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}
inline SQLINTEGER wideLength(const std::u16string& text) {
    return static_cast<SQLINTEGER>(text.size());
}

} // namespace quarto::odbc
