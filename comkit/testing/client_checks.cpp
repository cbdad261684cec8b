/*
 * Exercises a COM server from the client side and prints one line per check. Arguments and
 * CallResult own the values of a late-bound call, which call sends through IDispatch;
 * FunctionTable reads the registered type library so that signatures, flags and direct vtable
 * calls can be tested. The remaining functions inspect the loaded DLL's exports, version resource
 * and unload behaviour. Results go through check, which feeds the two counters that finish turns
 * into the exit code, so finish belongs last.
 */
#include "client_checks.h"
#include "suite_version.h"

#include <cstdio>
#include <oleauto.h>
#include <unknwn.h>

namespace comkit::testing {
namespace {

// Plain ints without locking, so checks have to run on one thread at a time.
int passed = 0;
int failed = 0;

VARIANT valueOf(VARTYPE type) {
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    return value;
}

} // namespace

void check(const std::string& name, bool ok, const std::wstring& detail) {
    if (ok) {
        ++passed;
        std::printf("ok - client %s\n", name.c_str());
    } else {
        ++failed;
        std::printf("not ok - client %s %ls\n", name.c_str(), detail.c_str());
    }
    // Flushing after each line keeps earlier results visible if a later call crashes the process.
    std::fflush(stdout);
}

int finish(const char* name) {
    std::printf("client: %d passed, %d failed\n", passed, failed);
    if (failed == 0)
        std::printf("pass: %s\n", name);
    return failed == 0 ? 0 : 1;
}

std::wstring hex(HRESULT result) {
    wchar_t text[16];
    // The cast prints the sign bit as part of the digits: E_NOINTERFACE comes out as 0x80004002,
    // ten characters plus terminator in a buffer of 16.
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(result));
    return text;
}

std::wstring textOf(BSTR text) {
    return std::wstring(text, SysStringLen(text));
}

Arguments::~Arguments() {
    for (auto& value : values)
        VariantClear(&value);
}
Arguments& Arguments::text(const std::wstring& value) {
    VARIANT v = valueOf(VT_BSTR);
    v.bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    values.push_back(v);
    return *this;
}
Arguments& Arguments::i2(short value) {
    VARIANT v = valueOf(VT_I2);
    v.iVal = value;
    values.push_back(v);
    return *this;
}
Arguments& Arguments::i4(long value) {
    VARIANT v = valueOf(VT_I4);
    v.lVal = value;
    values.push_back(v);
    return *this;
}
Arguments& Arguments::omitted() {
    VARIANT v = valueOf(VT_ERROR);
    v.scode = DISP_E_PARAMNOTFOUND;
    values.push_back(v);
    return *this;
}
Arguments& Arguments::variant(const VARIANT& value) {
    // VariantCopy clears its destination first, so v must already be a valid empty variant. The
    // copy is independent of the caller's value.
    VARIANT v = valueOf(VT_EMPTY);
    VariantCopy(&v, const_cast<VARIANT*>(&value));
    values.push_back(v);
    return *this;
}

Arguments& Arguments::object(IDispatch* value) {
    VARIANT v = valueOf(VT_DISPATCH);
    v.pdispVal = value;
    // The destructor's VariantClear will release the object, so the stored pointer needs its own
    // reference.
    if (value)
        value->AddRef();
    values.push_back(v);
    return *this;
}

// Invoke hands both the result and the exception strings to its caller, so they are freed here.
CallResult::~CallResult() {
    VariantClear(&value);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}
std::wstring CallResult::text() const {
    return value.vt == VT_BSTR ? textOf(value.bstrVal) : L"<not a string>";
}
std::wstring CallResult::description() const {
    return exception.bstrDescription ? exception.bstrDescription : L"";
}
std::wstring CallResult::source() const {
    return exception.bstrSource ? exception.bstrSource : L"";
}

DISPID idOf(IDispatch* object, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    auto* names = const_cast<LPOLESTR>(name);
    // The result is ignored: a failed lookup leaves DISPID_UNKNOWN, which checkDispatchIds tests
    // for.
    object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

void call(IDispatch* object, const wchar_t* name, Arguments& arguments, CallResult& result,
          WORD flags) {
    // IDispatch wants the last argument first. These are shallow copies, still owned by arguments,
    // which must outlive the call.
    std::vector<VARIANT> reversed(arguments.values.rbegin(), arguments.values.rend());
    DISPID named = DISPID_PROPERTYPUT;
    // For a put, the single name applies to the first array entry, which is the argument added
    // last. Arguments (index, value) become (value, index) with value named DISPID_PROPERTYPUT.
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<UINT>(reversed.size()),
                      put ? 1u : 0u};
    UINT argumentError = 0;
    result.status = object->Invoke(idOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, flags,
                                   &params, &result.value, &result.exception, &argumentError);
}

void checkDispatchIds(IDispatch* object, const std::vector<MemberId>& expected) {
    for (const auto& member : expected) {
        const DISPID id = idOf(object, member.name);
        char name[64];
        std::snprintf(name, sizeof name, "dispatch id of %ls", member.name);
        check(name, id == member.id, hex(id));
    }
    check("unknown name", idOf(object, L"NoSuchMember") == DISPID_UNKNOWN);
}

// On an early return the table stays empty, so find answers null and the destructor has nothing to
// release.
FunctionTable::FunctionTable(REFGUID library, REFIID iid) {
    ComPtr<ITypeLib> typeLibrary;
    const HRESULT status = LoadRegTypeLib(library, 1, 0, 0, typeLibrary.put());
    check("registered type library loads", status == S_OK, hex(status));
    if (status != S_OK)
        return;
    typeLibrary->GetTypeInfoOfGuid(iid, info_.put());
    if (!info_)
        return;
    // A dual interface's flags are on its function-table half.
    ComPtr<ITypeInfo> vtableHalf;
    HREFTYPE reference = 0;
    // Index -1 asks a dual interface's dispatch half for a reference to its vtable half; on
    // failure flags_ keeps its initial value.
    if (SUCCEEDED(info_->GetRefTypeOfImplType(-1, &reference)) &&
        SUCCEEDED(info_->GetRefTypeInfo(reference, vtableHalf.put()))) {
        TYPEATTR* attributes = nullptr;
        vtableHalf->GetTypeAttr(&attributes);
        flags_ = attributes->wTypeFlags;
        vtableHalf->ReleaseTypeAttr(attributes);
    }
    TYPEATTR* attributes = nullptr;
    info_->GetTypeAttr(&attributes);
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
        FUNCDESC* function = nullptr;
        info_->GetFuncDesc(i, &function);
        BSTR name = nullptr;
        info_->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr);
        // The descriptor is kept, not released: find hands it out, and it stays valid until the
        // destructor returns it to info_.
        functions_.emplace_back(textOf(name), function);
        SysFreeString(name);
    }
    info_->ReleaseTypeAttr(attributes);
}

FunctionTable::~FunctionTable() {
    for (auto& entry : functions_)
        info_->ReleaseFuncDesc(entry.second);
}

// One name can belong to a getter and a setter, so the invoke kind is needed to tell them apart.
FUNCDESC* FunctionTable::find(const std::wstring& name, INVOKEKIND kind) const {
    for (const auto& [found, function] : functions_)
        if (found == name && function->invkind == kind)
            return function;
    return nullptr;
}

// Builds text such as [in] BSTR name, [in, optional] VARIANT flag -> long. function must not be
// null.
std::wstring FunctionTable::signature(FUNCDESC* function) const {
    // GetNames puts the member's own name at index 0, so two parameters need three slots and
    // parameter i is at i + 1.
    std::vector<BSTR> names(function->cParams + 1u, nullptr);
    UINT count = 0;
    info_->GetNames(function->memid, names.data(), static_cast<UINT>(names.size()), &count);
    std::wstring text;
    for (SHORT i = 0; i < function->cParams; ++i) {
        const ELEMDESC& parameter = function->lprgelemdescParam[i];
        const USHORT flags = parameter.paramdesc.wParamFlags;
        const std::wstring type = typeName(parameter.tdesc);
        std::wstring attributes;
        const std::pair<USHORT, const wchar_t*> known[] = {{PARAMFLAG_FIN, L"in"},
                                                           {PARAMFLAG_FOUT, L"out"},
                                                           {PARAMFLAG_FOPT, L"optional"},
                                                           {PARAMFLAG_FHASDEFAULT, L"default"}};
        for (const auto& [flag, word] : known)
            if (flags & flag)
                attributes += (attributes.empty() ? L"" : L", ") + std::wstring(word);
        if (!text.empty())
            text += L", ";
        const UINT nameIndex = static_cast<UINT>(i) + 1;
        // A property setter's value has no name of its own.
        text += L"[" + attributes + L"] " + type;
        if (nameIndex < count)
            text += L" " + textOf(names[nameIndex]);
    }
    // The dispatch half shows the member's value as its result.
    const VARTYPE result = function->elemdescFunc.tdesc.vt;
    if (result != VT_HRESULT && result != VT_VOID)
        text += L" -> " + typeName(function->elemdescFunc.tdesc);
    for (BSTR each : names)
        SysFreeString(each);
    return text;
}

std::wstring FunctionTable::typeName(const TYPEDESC& type) const {
    switch (type.vt) {
    case VT_PTR:
        // Recursion adds one star per pointer level, so a pointer to BSTR gives BSTR*.
        return typeName(*type.lptdesc) + L"*";
    case VT_USERDEFINED: {
        ComPtr<ITypeInfo> referenced;
        BSTR name = nullptr;
        // A reference handle only has meaning in the type information it came from, so info_
        // resolves it; MEMBERID_NIL then asks for the type's own name.
        if (SUCCEEDED(info_->GetRefTypeInfo(type.hreftype, referenced.put())))
            referenced->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
        std::wstring text = textOf(name);
        SysFreeString(name);
        return text;
    }
    case VT_BSTR:
        return L"BSTR";
    case VT_I2:
        return L"short";
    case VT_I4:
        return L"long";
    case VT_VARIANT:
        return L"VARIANT";
    case VT_DISPATCH:
        return L"IDispatch*";
    default:
        // Unlisted types keep their number: VT_BOOL, which is 11, becomes vt11.
        return L"vt" + std::to_wstring(type.vt);
    }
}

// Calls a member through the object's vtable rather than IDispatch. object must already point to
// the described interface, since no QueryInterface happens here, and each argument's variant type
// must match the parameter because nothing is converted.
HRESULT FunctionTable::callAt(IUnknown* object, FUNCDESC* function,
                              std::vector<VARIANT> arguments) {
    std::vector<VARTYPE> types;
    std::vector<VARIANT*> pointers;
    for (auto& argument : arguments) {
        types.push_back(argument.vt);
        pointers.push_back(&argument);
    }
    VARIANT result;
    VariantInit(&result);
    const HRESULT status =
        DispCallFunc(object, function->oVft, CC_STDCALL, VT_ERROR,
                     static_cast<UINT>(arguments.size()), types.data(), pointers.data(), &result);
    // status tells whether the call could be made; the member's own HRESULT arrives in
    // result.scode because the return type is VT_ERROR.
    return FAILED(status) ? status : result.scode;
}

void checkInterfaceFlags(const FunctionTable& table) {
    constexpr WORD expected = TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE |
                              TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
    check("interface flags", (table.flags() & expected) == expected, hex(table.flags()));
}

void checkServerFile(const wchar_t* moduleName, const std::wstring& productName) {
    // Finds a module already loaded into the process and takes no reference, so the server must be
    // in use before this runs.
    HMODULE module = GetModuleHandleW(moduleName);
    for (const char* name :
         {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
        check(std::string("export ") + name, GetProcAddress(module, name) != nullptr);

    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    DWORD ignored = 0;
    // A size of 0 means failure; the empty buffer then makes loaded false, and each version check
    // below fails without a query.
    std::vector<BYTE> data(GetFileVersionInfoSizeW(path, &ignored));
    const bool loaded =
        !data.empty() && GetFileVersionInfoW(path, 0, static_cast<DWORD>(data.size()), data.data());
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT size = 0;
    check("version resource is U.S. English, Unicode",
          loaded &&
              VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &size) &&
              size >= sizeof(Translation) && translation->language == 0x0409 &&
              translation->codePage == 1200);
    wchar_t* value = nullptr;
    // The block name joins the language and code page in hexadecimal: 0409 and 04B0, which is
    // 1200.
    check("version resource holds OLESelfRegister",
          loaded && VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\OLESelfRegister",
                                   reinterpret_cast<void**>(&value), &size));
    check("version resource names the component",
          loaded &&
              VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                             reinterpret_cast<void**>(&value), &size) &&
              std::wstring(value) == productName);
    const std::wstring version(suite::kVersion.begin(), suite::kVersion.end());
    // The added dot stops a partial match: 1.2 accepts 1.2.0 but not 1.20.0.
    check("version resource carries the suite's version",
          loaded &&
              VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\FileVersion",
                             reinterpret_cast<void**>(&value), &size) &&
              std::wstring(value).starts_with(version + L"."));
}

// COM must be initialised on this thread, and no other object of the server may be alive, or the
// counts checked below cannot reach zero.
void checkUnload(const wchar_t* moduleName, REFCLSID classId, REFIID iid,
                 const std::function<bool(IUnknown*)>& use) {
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    HMODULE module = GetModuleHandleW(moduleName);
    auto canUnload = reinterpret_cast<CanUnload>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    check("DllCanUnloadNow exported", canUnload != nullptr);
    if (canUnload == nullptr)
        return;
    ComPtr<IClassFactory> factory;
    CoGetClassObject(classId, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.putVoid());
    bool allCalls = static_cast<bool>(factory);
    for (int i = 0; allCalls && i < 100000; ++i) {
        ComPtr<IUnknown> object;
        if (FAILED(factory->CreateInstance(nullptr, iid, object.putVoid()))) {
            allCalls = false;
            break;
        }
        allCalls = use(object.get());
    }
    check("100000 create-call-release cycles", allCalls);
    // The factory is still held here: a class object like ClassFactory does not add to the count,
    // only locks and live objects do.
    check("DllCanUnloadNow after release", canUnload() == S_OK);
    if (!factory)
        return;
    factory->LockServer(TRUE);
    check("DllCanUnloadNow while locked", canUnload() == S_FALSE);
    factory->LockServer(FALSE);
    ComPtr<IUnknown> live;
    factory->CreateInstance(nullptr, IID_IUnknown, live.putVoid());
    check("DllCanUnloadNow while an object lives", canUnload() == S_FALSE);
    ComPtr<IUnknown> aggregated;
    check("no aggregation", factory->CreateInstance(live.get(), IID_IUnknown,
                                                    aggregated.putVoid()) == CLASS_E_NOAGGREGATION);
    live.reset();
    factory.reset();
    check("DllCanUnloadNow at the end", canUnload() == S_OK);
}

} // namespace comkit::testing
