/*
 * Prints test results as numbered-by-line text and drives COM servers for the test clients,
 * through IDispatch, through the registered type library and through the DLL itself. The check
 * functions turn their values into text and end in check(), which prints one line and adds to one
 * of two process-wide counters that finish() turns into an exit status, so finish() belongs last.
 * A late-bound test fills an Arguments list, passes it to call(), and hands the CallResult to
 * checkReturned() or checkRaised(). FunctionTable must load from a registered library before its
 * lookups and signatures mean anything. checkServerFile() and checkUnload() find the DLL by module
 * name, so it has to be loaded in the process already.
 */
#include "client_checks.h"
#include "suite_version.h"
#include "variant.h"

#include <cstdio>
#include <oleauto.h>
#include <optional>
#include <unknwn.h>

namespace comkit::testing {
namespace {

// Shared by all checks in the process and changed without a lock, so checks belong on one thread.
int passed = 0;
int failed = 0;

// The first conversion call only measures, the second writes. The length is passed explicitly, so
// embedded nulls are converted and no terminator is counted in the size. Empty text gives size 0
// and an empty string.
std::string utf8(std::wstring_view text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
    return narrow;
}

// The file alone: the build's paths say nothing a reader needs.
const char* fileOf(const std::source_location& where) {
    const char* path = where.file_name();
    const char* file = path;
    // Both separators count, so "a/b\c.cpp" gives "c.cpp"; a path without one comes back whole.
    // The result points into the source_location's own string, so there is nothing to free.
    for (const char* at = path; *at != '\0'; ++at)
        if (*at == '/' || *at == '\\')
            file = at + 1;
    return file;
}

} // namespace

Named::Named(const char* name, std::source_location at) : text(name), where(at) {}
Named::Named(std::string name, std::source_location at) : text(std::move(name)), where(at) {}
// Wide names are converted here because check() prints them with the narrow printf.
Named::Named(const wchar_t* name, std::source_location at) : text(utf8(name)), where(at) {}
Named::Named(const std::wstring& name, std::source_location at) : text(utf8(name)), where(at) {}

// Both texts are built by the caller even when the check passes, but they are printed only on a
// failure.
void check(const Named& name, bool ok, const std::wstring& expected, const std::wstring& got) {
    const unsigned line = static_cast<unsigned>(name.where.line());
    if (ok) {
        ++passed;
        std::printf("ok - client %s:%u: %s\n", fileOf(name.where), line, name.text.c_str());
    } else {
        ++failed;
        std::printf("not ok - client %s:%u: %s: expected %s, got %s\n", fileOf(name.where), line,
                    name.text.c_str(), utf8(expected).c_str(), utf8(got).c_str());
    }
    // Output to a pipe or file is buffered; flushing each line keeps the results so far if a later
    // call into a server ends the process.
    std::fflush(stdout);
}

void checkResult(const Named& name, HRESULT actual, HRESULT expected) {
    check(name, actual == expected, hex(expected), hex(actual));
}

void checkNumber(const Named& name, long long actual, long long expected) {
    check(name, actual == expected, std::to_wstring(expected), std::to_wstring(actual));
}

// The raw texts are compared, by length and content, so embedded nulls count; quoting serves the
// printed line only.
void checkText(const Named& name, std::wstring_view actual, std::wstring_view expected) {
    check(name, actual == expected, quoted(expected), quoted(actual));
}

void checkShown(const Named& name, const std::wstring& actual, const std::wstring& expected) {
    check(name, actual == expected, expected, actual);
}

// Equality is equality of the descriptions, which carry the type: an I2 34 and an I4 34 differ.
void checkVariant(const Named& name, const VARIANT& actual, const VARIANT& expected) {
    // Objects compare by identity, which their description leaves out.
    const bool sameObject = actual.vt != VT_DISPATCH || actual.pdispVal == expected.pdispVal;
    check(name, describe(actual) == describe(expected) && sameObject, describe(expected),
          describe(actual));
}

void checkObject(const Named& name, const void* actual, const void* expected) {
    check(name, actual == expected, describe(expected), describe(actual));
}

// Failures alone decide the result: 0 when there were none, otherwise 1, ready to be returned from
// main.
int finish(const char* name) {
    std::printf("client: %d passed, %d failed\n", passed, failed);
    if (failed == 0)
        std::printf("pass: %s\n", name);
    return failed == 0 ? 0 : 1;
}

std::wstring hex(HRESULT result) {
    wchar_t text[16];
    // The cast drops the sign, so E_POINTER prints as 0x80004003 and not as a negative number. Ten
    // characters and the terminator fit in the buffer.
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(result));
    return text;
}

std::wstring textOf(BSTR text) {
    // Takes the length from the BSTR itself, so embedded nulls survive, and a null BSTR, whose
    // length is 0, reads as empty text. The BSTR stays the caller's.
    return std::wstring(text, SysStringLen(text));
}

std::wstring quoted(std::wstring_view text) {
    std::wstring shown = L"\"";
    for (const wchar_t character : text) {
        switch (character) {
        case L'\r':
            shown += L"\\r";
            break;
        case L'\n':
            shown += L"\\n";
            break;
        case L'\t':
            shown += L"\\t";
            break;
        case L'\0':
            shown += L"\\0";
            break;
        default:
            // Control characters without a case above become two hex digits: code 27 shows as
            // \x1B. This keeps a result on one output line.
            if (character < L' ') {
                wchar_t code[8];
                swprintf(code, 8, L"\\x%02X", static_cast<unsigned>(character));
                shown += code;
            } else {
                shown += character;
            }
        }
    }
    return shown + L"\"";
}

std::wstring describe(const VARIANT& value) {
    // The whole vt is matched, so by-reference and array variants reach the default, which shows
    // the type number alone: a VT_R8 gives "VT 5". A type whose value has to be compared needs its
    // own case.
    switch (value.vt) {
    case VT_EMPTY:
        return L"EMPTY";
    case VT_NULL:
        return L"NULL";
    case VT_I2:
        return L"I2 " + std::to_wstring(value.iVal);
    case VT_I4:
        return L"I4 " + std::to_wstring(value.lVal);
    case VT_BOOL:
        // Whatever is not VARIANT_FALSE counts as true, so 1 and VARIANT_TRUE describe alike.
        return value.boolVal == VARIANT_FALSE ? L"BOOL false" : L"BOOL true";
    case VT_BSTR:
        return L"BSTR " + quoted(textOf(value.bstrVal));
    case VT_ERROR:
        return L"ERROR " + hex(value.scode);
    case VT_DISPATCH:
        // Shows only whether there is an object; callers that care which one compare the pointers
        // themselves.
        return value.pdispVal != nullptr ? L"DISPATCH" : L"DISPATCH null";
    default:
        return L"VT " + std::to_wstring(value.vt);
    }
}

std::wstring describe(const void* object) {
    if (object == nullptr)
        return L"null";
    wchar_t text[32];
    swprintf(text, 32, L"object %p", object);
    return text;
}

Arguments::~Arguments() {
    // Frees the strings and releases the objects, so a VARIANT copied bitwise out of the list must
    // not be cleared as well.
    for (auto& value : values)
        VariantClear(&value);
}
// The list owns its values: texts are copied, objects counted.
Arguments& Arguments::text(const std::wstring& value) {
    // The explicit length carries embedded nulls into the BSTR.
    values.push_back(variantOf(SysAllocStringLen(value.data(), static_cast<UINT>(value.size()))));
    return *this;
}
Arguments& Arguments::i2(short value) {
    values.push_back(variantOf(value));
    return *this;
}
Arguments& Arguments::i4(long value) {
    values.push_back(variantOf(value));
    return *this;
}
Arguments& Arguments::omitted() {
    values.push_back(missingVariant());
    return *this;
}
Arguments& Arguments::variant(const VARIANT& value) {
    // VariantCopy clears its destination before copying, so v has to be a valid variant first. The
    // cast only satisfies the parameter type, as the source is just read.
    VARIANT v = variantOfType(VT_EMPTY);
    VariantCopy(&v, const_cast<VARIANT*>(&value));
    values.push_back(v);
    return *this;
}

Arguments& Arguments::object(IDispatch* value) {
    // This reference is the one VariantClear gives back in the destructor. A null object is still
    // added, as a null VT_DISPATCH argument.
    if (value)
        value->AddRef();
    values.push_back(variantOf(value));
    return *this;
}

// The caller of Invoke owns the strings in EXCEPINFO. SysFreeString accepts null, so a call that
// raised nothing needs no special case.
CallResult::~CallResult() {
    VariantClear(&value);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}
std::wstring CallResult::text() const {
    // The type is tested before the union is read; the placeholder then shows up in a failed text
    // check.
    return value.vt == VT_BSTR ? textOf(value.bstrVal) : L"<not a string>";
}
std::wstring CallResult::description() const {
    // A server may leave the string null, which reads as empty here.
    return exception.bstrDescription ? exception.bstrDescription : L"";
}
std::wstring CallResult::source() const {
    return exception.bstrSource ? exception.bstrSource : L"";
}

std::wstring summary(const CallResult& result) {
    // Exception details are filled in only for DISP_E_EXCEPTION, giving for example "0x80020009
    // scode 0x800A0006 [Overflow]". Other failures show their status and the value, like a
    // success.
    if (result.status == DISP_E_EXCEPTION)
        return hex(result.status) + L" scode " + hex(result.exception.scode) + L" [" +
               result.description() + L"]";
    return hex(result.status) + L" " + describe(result.value);
}

void checkReturned(const Named& name, const CallResult& actual, const VARIANT& expected) {
    // The description leaves out which object it is, so identity is compared apart. If the actual
    // value is no object, the summaries differ already.
    const bool sameObject =
        expected.vt != VT_DISPATCH || actual.value.pdispVal == expected.pdispVal;
    // Must keep the exact form summary() gives a success, since one string comparison covers
    // status, type and value: "0x00000000 I2 34".
    const std::wstring wanted = hex(S_OK) + L" " + describe(expected);
    check(name, summary(actual) == wanted && sameObject, wanted, summary(actual));
}

void checkRaised(const Named& name, const CallResult& actual, HRESULT scode,
                 std::wstring_view description, std::wstring_view source) {
    // Must match the exception form of summary(). The source is appended on both sides because
    // summary() leaves it out.
    const std::wstring wanted = hex(DISP_E_EXCEPTION) + L" scode " + hex(scode) + L" [" +
                                std::wstring(description) + L"] from " + std::wstring(source);
    const std::wstring got = summary(actual) + L" from " + actual.source();
    check(name, got == wanted, wanted, got);
}

DISPID idOf(IDispatch* object, const wchar_t* name) {
    // The result of GetIDsOfNames is not looked at: a failed lookup shows as DISPID_UNKNOWN, which
    // is also the starting value.
    DISPID id = DISPID_UNKNOWN;
    auto* names = const_cast<LPOLESTR>(name);
    object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

// Nothing in `result` is cleared before the call, so give each call a fresh CallResult. An unknown
// name is not stopped here; Invoke is called with DISPID_UNKNOWN and its answer lands in status.
void call(IDispatch* object, const wchar_t* name, Arguments& arguments, CallResult& result,
          WORD flags) {
    // IDispatch takes arguments last to first. These are bitwise copies that share strings and
    // objects with `arguments`, which keeps ownership, so they are never cleared here.
    std::vector<VARIANT> reversed(arguments.values.rbegin(), arguments.values.rend());
    // A property put must name its new value DISPID_PROPERTYPUT, and named arguments come first in
    // the array. After the reversal that is the last one in reading order: index 1, value "x"
    // becomes {"x", 1}, and the name applies to "x".
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<UINT>(reversed.size()),
                      put ? 1u : 0u};
    UINT argumentError = 0;
    result.status = object->Invoke(idOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, flags,
                                   &params, &result.value, &result.exception, &argumentError);
}

void checkDispatchIds(IDispatch* object, const std::vector<MemberId>& expected,
                      std::source_location where) {
    // `where` is handed on explicitly; a Named built without it would report a line of this file.
    // Identifiers go through checkResult and so print in hex, DISPID_UNKNOWN as 0xFFFFFFFF.
    for (const auto& member : expected)
        checkResult({L"dispatch id of " + std::wstring(member.name), where},
                    idOf(object, member.name), member.id);
    checkResult({"unknown name", where}, idOf(object, L"NoSuchMember"), DISPID_UNKNOWN);
}

FunctionTable::FunctionTable(REFGUID library, REFIID iid, std::source_location where) {
    ComPtr<ITypeLib> typeLibrary;
    // Asks the registry for version 1.0, so the server must be registered beforehand. On failure
    // the table stays empty, loaded() is false and flags() is 0.
    const HRESULT status = LoadRegTypeLib(library, 1, 0, 0, typeLibrary.put());
    checkResult({"registered type library loads", where}, status, S_OK);
    if (status != S_OK)
        return;
    // For a dual interface this gives the dispatch half, which the function list below is read
    // from.
    typeLibrary->GetTypeInfoOfGuid(iid, info_.put());
    if (!info_)
        return;
    // A dual interface's flags are on its function-table half.
    ComPtr<ITypeInfo> vtableHalf;
    HREFTYPE reference = 0;
    // Index -1 asks the dispatch half of a dual interface for its function-table half. For an
    // interface that is not dual this fails and flags_ stays 0.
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
        // The FUNCDESC is kept, not released: find() hands it out, and it stays valid until the
        // table is destroyed.
        functions_.emplace_back(textOf(name), function);
        SysFreeString(name);
    }
    info_->ReleaseTypeAttr(attributes);
}

FunctionTable::~FunctionTable() {
    // info_ made these descriptions and must release them; as a member it is still alive while
    // this body runs.
    for (auto& entry : functions_)
        info_->ReleaseFuncDesc(entry.second);
}

// A property's getter and setter share one name, so the kind picks between them. The name must
// match in case too. Null when there is no such pair; the result stays the table's.
FUNCDESC* FunctionTable::find(const std::wstring& name, INVOKEKIND kind) const {
    for (const auto& [found, function] : functions_)
        if (found == name && function->invkind == kind)
            return function;
    return nullptr;
}

std::wstring FunctionTable::signature(FUNCDESC* function) const {
    // GetNames puts the member's own name at index 0 and the parameters after it, hence one slot
    // more than there are parameters and the index i + 1 below.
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
        // The order of this table fixes the order of the words, so an optional input always reads
        // "[in, optional]".
        for (const auto& [flag, word] : known)
            if (flags & flag)
                attributes += (attributes.empty() ? L"" : L", ") + std::wstring(word);
        if (!text.empty())
            text += L", ";
        const UINT nameIndex = static_cast<UINT>(i) + 1;
        // A property setter's value has no name of its own.
        text += L"[" + attributes + L"] " + type;
        // A setter with one parameter returns a count of 1, so index 1 is out of range and only
        // the type is written.
        if (nameIndex < count)
            text += L" " + textOf(names[nameIndex]);
    }
    // The dispatch half shows the member's value as its result.
    const VARTYPE result = function->elemdescFunc.tdesc.vt;
    if (result != VT_HRESULT && result != VT_VOID)
        text += L" -> " + typeName(function->elemdescFunc.tdesc);
    // Each name is a BSTR the caller must free; slots that GetNames left unfilled are null, which
    // is harmless.
    for (BSTR each : names)
        SysFreeString(each);
    return text;
}

std::wstring FunctionTable::typeName(const TYPEDESC& type) const {
    switch (type.vt) {
    case VT_PTR:
        // Pointers unwrap one level per call: a pointer to a BSTR gives "BSTR*", a pointer to that
        // "BSTR**".
        return typeName(*type.lptdesc) + L"*";
    case VT_USERDEFINED: {
        ComPtr<ITypeInfo> referenced;
        BSTR name = nullptr;
        // The reference is resolved through the type information it came from. If that fails, name
        // stays null and the type reads as empty text.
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
        return L"vt" + std::to_wstring(type.vt);
    }
}

// No argument is converted: each variant's own type tells DispCallFunc how to pass it, so the
// types must match the function's parameters exactly. The vector is a bitwise copy and is not
// cleared, so strings and objects stay the caller's.
HRESULT FunctionTable::callAt(IUnknown* object, FUNCDESC* function,
                              std::vector<VARIANT> arguments) {
    std::vector<VARTYPE> types;
    std::vector<VARIANT*> pointers;
    for (auto& argument : arguments) {
        types.push_back(argument.vt);
        // These pointers refer to elements of `arguments`, which must not grow before the call.
        pointers.push_back(&argument);
    }
    VARIANT result;
    VariantInit(&result);
    const HRESULT status =
        DispCallFunc(object, function->oVft, CC_STDCALL, VT_ERROR,
                     static_cast<UINT>(arguments.size()), types.data(), pointers.data(), &result);
    // Two results are folded into one: `status` tells whether DispCallFunc could make the call,
    // and scode is the HRESULT the member returned.
    return FAILED(status) ? status : result.scode;
}

void checkInterfaceFlags(const FunctionTable& table, std::source_location where) {
    constexpr WORD expected = TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE |
                              TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
    // Masking lets further flags pass and catches a missing one. The five add up to 0x000011D0; an
    // interface that is not dual would show 0x00001190.
    checkResult({"interface flags", where}, table.flags() & expected, expected);
}

void checkServerFile(const wchar_t* moduleName, const std::wstring& productName,
                     std::source_location where) {
    // Finds a loaded module without adding a reference, so the handle must not be freed.
    HMODULE module = GetModuleHandleW(moduleName);
    for (const char* name :
         {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
        check({std::string("export ") + name, where}, GetProcAddress(module, name) != nullptr,
              L"an entry point", L"none");

    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    DWORD ignored = 0;
    // The size is 0 when the file has no version resource; `loaded` is then false and the checks
    // below fail with their fallback texts instead of reading an empty buffer.
    std::vector<BYTE> data(GetFileVersionInfoSizeW(path, &ignored));
    const bool loaded =
        !data.empty() && GetFileVersionInfoW(path, 0, static_cast<DWORD>(data.size()), data.data());
    // Laid over the resource's bytes: two 16-bit words, language first. VerQueryValueW points into
    // `data`, which must stay alive and unchanged while the pointer is used.
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT size = 0;
    std::wstring language = L"no translation";
    if (loaded &&
        VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&translation), &size) &&
        size >= sizeof(Translation))
        language = hex(translation->language) + L" " + std::to_wstring(translation->codePage);
    // Code page 1200 is 04B0 in hex; with language 0409 it forms the table name 040904B0 used
    // below.
    check({"version resource is U.S. English, Unicode", where}, language == hex(0x0409) + L" 1200",
          hex(0x0409) + L" 1200", language);
    // The string of the resource's U.S. English, Unicode table named `name`.
    auto stringOf = [&](const wchar_t* name) -> std::optional<std::wstring> {
        wchar_t* value = nullptr;
        if (!loaded ||
            !VerQueryValueW(data.data(),
                            (L"\\StringFileInfo\\040904B0\\" + std::wstring(name)).c_str(),
                            reinterpret_cast<void**>(&value), &size))
            return std::nullopt;
        // Copied out, so the result does not depend on the buffer.
        return std::wstring(value);
    };
    check({"version resource holds OLESelfRegister", where},
          stringOf(L"OLESelfRegister").has_value(), L"the entry", L"none");
    const auto product = stringOf(L"ProductName");
    checkText({"version resource names the component", where}, product.value_or(L"(none)"),
              productName);
    // Widens character by character, which holds for plain ASCII such as digits and dots.
    const std::wstring version(suite::kVersion.begin(), suite::kVersion.end());
    const auto fileVersion = stringOf(L"FileVersion");
    // The added dot ends the last number: a suite version of 1.2 accepts "1.2.0" but not "1.25.0".
    check({"version resource carries the suite's version", where},
          fileVersion && fileVersion->starts_with(version + L"."), quoted(version + L".*"),
          fileVersion ? quoted(*fileVersion) : L"none");
}

void checkUnload(const wchar_t* moduleName, REFCLSID classId, REFIID iid,
                 const std::function<bool(IUnknown*)>& use, std::source_location where) {
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    HMODULE module = GetModuleHandleW(moduleName);
    auto canUnload = reinterpret_cast<CanUnload>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    check({"DllCanUnloadNow exported", where}, canUnload != nullptr, L"an entry point", L"none");
    if (canUnload == nullptr)
        return;
    ComPtr<IClassFactory> factory;
    CoGetClassObject(classId, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.putVoid());
    int cycles = 0;
    // Only full turns count: if the third creation or use fails, cycles stays at 2 and the check
    // below reports it. `object` is released at the end of each turn, on a break too; `use` merely
    // borrows it.
    for (; factory && cycles < 100000; ++cycles) {
        ComPtr<IUnknown> object;
        if (FAILED(factory->CreateInstance(nullptr, iid, object.putVoid())) || !use(object.get()))
            break;
    }
    checkNumber({"100000 create-call-release cycles", where}, cycles, 100000);
    // The factory is still held here, so S_OK also requires that a reference to it does not keep
    // the DLL loaded; an object left over from the cycles would give S_FALSE.
    checkResult({"DllCanUnloadNow after release", where}, canUnload(), S_OK);
    if (!factory)
        return;
    // Each TRUE needs its FALSE, or the final check could not see S_OK.
    factory->LockServer(TRUE);
    checkResult({"DllCanUnloadNow while locked", where}, canUnload(), S_FALSE);
    factory->LockServer(FALSE);
    ComPtr<IUnknown> live;
    factory->CreateInstance(nullptr, IID_IUnknown, live.putVoid());
    checkResult({"DllCanUnloadNow while an object lives", where}, canUnload(), S_FALSE);
    ComPtr<IUnknown> aggregated;
    // A non-null outer object asks for aggregation. The request is for IUnknown, the one interface
    // COM permits in that case, so the outer object is the reason for the refusal.
    checkResult({"no aggregation", where},
                factory->CreateInstance(live.get(), IID_IUnknown, aggregated.putVoid()),
                CLASS_E_NOAGGREGATION);
    // Both references must go before the last query. It also catches an object that the refused
    // aggregation left counted.
    live.reset();
    factory.reset();
    checkResult({"DllCanUnloadNow at the end", where}, canUnload(), S_OK);
}

} // namespace comkit::testing
