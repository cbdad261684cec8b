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

// Text goes to the driver manager through the narrow calls as UTF-8: it
// hands that to every driver unchanged, while the wide calls reach an ANSI
// driver through a lossy conversion.
class NarrowText {
public:
    explicit NarrowText(std::u16string_view text);

    SQLCHAR* data() { return reinterpret_cast<SQLCHAR*>(text_.data()); }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

private:
    std::string text_;
};

} // namespace quarto::odbc
