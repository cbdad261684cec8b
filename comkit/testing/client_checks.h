#pragma once

#include "com_ptr.h"

#include <windows.h>

#include <functional>
#include <oaidl.h>
#include <string>
#include <vector>

// What the automation test clients run under Wine share: "ok"/"not ok" lines
// counted for the runner, late-bound calls, the registered type library's
// function table, and the checks every in-process server of the suite passes.
namespace comkit::testing {

void check(const std::string& name, bool ok, const std::wstring& detail = L"");
// Prints the counts and, when nothing failed, "pass: NAME"; the exit status.
int finish(const char* name);

std::wstring hex(HRESULT result);
std::wstring textOf(BSTR text);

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

DISPID idOf(IDispatch* object, const wchar_t* name);
void call(IDispatch* object, const wchar_t* name, Arguments& arguments, CallResult& result,
          WORD flags = DISPATCH_METHOD);

// Each member name's dispatch identifier, and an unknown name refused.
struct MemberId {
    const wchar_t* name;
    DISPID id;
};
void checkDispatchIds(IDispatch* object, const std::vector<MemberId>& expected);

// The functions of a dual interface as the registered type library records
// them, and calls at their recorded function-table offsets.
class FunctionTable {
public:
    FunctionTable(REFGUID library, REFIID iid);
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
void checkInterfaceFlags(const FunctionTable& table);

// The four exports, and the version resource: U.S. English, Unicode, the
// product name and OLESelfRegister.
void checkServerFile(const wchar_t* module, const std::wstring& productName);

// DllCanUnloadNow through object lifetimes and class-object locks; `use` makes
// one call on a new object and tells whether it succeeded.
void checkUnload(const wchar_t* module, REFCLSID classId, REFIID iid,
                 const std::function<bool(IUnknown*)>& use);

} // namespace comkit::testing
