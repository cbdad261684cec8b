#pragma once

#include "com_ptr.h"

#include <windows.h>

#include <functional>
#include <oaidl.h>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

// What the automation test clients run under Wine share: "ok"/"not ok" lines
// counted for the runner, late-bound calls, the registered type library's
// function table, and the checks every in-process server of the suite passes.
namespace comkit::testing {

// A check's name and the line of the client that gives it: taken where the
// name is written, so each check reports its own line without a macro.
struct Named {
    std::string text;
    std::source_location where;
    Named(const char* name, std::source_location at = std::source_location::current());
    Named(std::string name, std::source_location at = std::source_location::current());
    Named(const wchar_t* name, std::source_location at = std::source_location::current());
    Named(const std::wstring& name, std::source_location at = std::source_location::current());
};

// Prints "ok - client FILE:LINE: NAME", or on a failure
// "not ok - client FILE:LINE: NAME: expected EXPECTED, got GOT".
void check(const Named& name, bool ok, const std::wstring& expected, const std::wstring& got);
// Each value as the checks print it: HRESULTs in hex, texts quoted with
// their control characters spelled out, VARIANTs with their type.
void checkResult(const Named& name, HRESULT actual, HRESULT expected);
void checkNumber(const Named& name, long long actual, long long expected);
void checkText(const Named& name, std::wstring_view actual, std::wstring_view expected);
void checkVariant(const Named& name, const VARIANT& actual, const VARIANT& expected);
// Both sides as the caller spelled them out, printed as they are.
void checkShown(const Named& name, const std::wstring& actual, const std::wstring& expected);
// The same object, or both null.
void checkObject(const Named& name, const void* actual, const void* expected);
// Prints the counts and, when nothing failed, "pass: NAME"; the exit status.
int finish(const char* name);

std::wstring hex(HRESULT result);
std::wstring textOf(BSTR text);
// "text" with \r, \n, \t, \0 and \xNN for what would not show.
std::wstring quoted(std::wstring_view text);
// "I2 -1", "BSTR \"x\"", "DISPATCH", "DISPATCH null", "EMPTY", ...
std::wstring describe(const VARIANT& value);
std::wstring describe(const void* object);

// An argument list for IDispatch::Invoke, given in reading order.
struct Arguments {
    std::vector<VARIANT> values;
    Arguments() = default;
    Arguments(const Arguments&) = delete;
    ~Arguments();
    Arguments& text(const std::wstring& value);
    Arguments& i2(short value);
    Arguments& i4(long value);
    // Left out by the caller: VT_ERROR with DISP_E_PARAMNOTFOUND.
    Arguments& omitted();
    // Copied: the caller keeps its own reference.
    Arguments& variant(const VARIANT& value);
    Arguments& object(IDispatch* value);
};

struct CallResult {
    HRESULT status = S_OK;
    VARIANT value{};
    EXCEPINFO exception{};
    CallResult() { VariantInit(&value); }
    CallResult(const CallResult&) = delete;
    ~CallResult();
    std::wstring text() const;
    std::wstring description() const;
    std::wstring source() const;
};

// "0x00000000 I2 34", or "0x80020009 scode 0x800A0006 \"Overflow\" from
// \"Tessel.clsTessel\"" when the call raised.
std::wstring summary(const CallResult& result);
// A call that succeeded with `expected` as its value.
void checkReturned(const Named& name, const CallResult& actual, const VARIANT& expected);
// One that raised DISP_E_EXCEPTION with this scode, description and source.
void checkRaised(const Named& name, const CallResult& actual, HRESULT scode,
                 std::wstring_view description, std::wstring_view source);

DISPID idOf(IDispatch* object, const wchar_t* name);
void call(IDispatch* object, const wchar_t* name, Arguments& arguments, CallResult& result,
          WORD flags = DISPATCH_METHOD);

// Each member name's dispatch identifier, and an unknown name refused.
struct MemberId {
    const wchar_t* name;
    DISPID id;
};
void checkDispatchIds(IDispatch* object, const std::vector<MemberId>& expected,
                      std::source_location where = std::source_location::current());

// The functions of a dual interface as the registered type library records
// them, and calls at their recorded function-table offsets.
class FunctionTable {
public:
    FunctionTable(REFGUID library, REFIID iid,
                  std::source_location where = std::source_location::current());
    FunctionTable(const FunctionTable&) = delete;
    FunctionTable& operator=(const FunctionTable&) = delete;
    ~FunctionTable();

    bool loaded() const { return static_cast<bool>(info_); }
    // The flags of the interface's function-table half.
    WORD flags() const { return flags_; }
    FUNCDESC* find(const std::wstring& name, INVOKEKIND kind) const;
    // Its parameters as declared, "[in, out, optional] BSTR* name, ...", then
    // the member's value as " -> type".
    std::wstring signature(FUNCDESC* function) const;
    // Calls `function` on `object` through DispCallFunc; the member's result.
    static HRESULT callAt(IUnknown* object, FUNCDESC* function, std::vector<VARIANT> arguments);

private:
    std::wstring typeName(const TYPEDESC& type) const;

    ComPtr<ITypeInfo> info_;
    WORD flags_ = 0;
    std::vector<std::pair<std::wstring, FUNCDESC*>> functions_;
};

// The flags of an automation server's interface: hidden, dual, non-extensible,
// OLE automation, dispatchable.
void checkInterfaceFlags(const FunctionTable& table,
                         std::source_location where = std::source_location::current());

// The four exports, and the version resource: U.S. English, Unicode, the
// product name and OLESelfRegister.
void checkServerFile(const wchar_t* module, const std::wstring& productName,
                     std::source_location where = std::source_location::current());

// DllCanUnloadNow through object lifetimes and class-object locks; `use` makes
// one call on a new object and tells whether it succeeded.
void checkUnload(const wchar_t* module, REFCLSID classId, REFIID iid,
                 const std::function<bool(IUnknown*)>& use,
                 std::source_location where = std::source_location::current());

} // namespace comkit::testing
