/*
 * Implements late-bound calls on a fake object by looking names and identifiers up in the member
 * table. Invoke takes a call through fixed stages: build its journal line, check its shape, record
 * it, apply a failure the test asked for, require a connection where one is needed, and only then
 * let perform act. Property values live in the object itself, while journal, failures and forced
 * answers come from the shared state in control.cpp. An object is listed there from construction
 * to destruction, which lets arguments that refer to it be journalled by name.
 */
#include "fake_object.h"

#include "control.h"
#include "module.h"
#include "variant_text.h"

#include <cwchar>
#include <new>

namespace fake_ado {
namespace {

std::wstring verbOf(WORD flags) {
    switch (flags) {
    case DISPATCH_METHOD:
        return L"call";
    case DISPATCH_PROPERTYGET:
        return L"get";
    case DISPATCH_METHOD | DISPATCH_PROPERTYGET:
        return L"call|get";
    case DISPATCH_PROPERTYPUT:
        return L"put";
    case DISPATCH_PROPERTYPUTREF:
        return L"putref";
    default:
        return L"flags " + std::to_wstring(flags);
    }
}

// Compares the whole value, not single bits: a mix such as put and putref together does not count
// as a put, and checkShape then refuses it for lacking the get or method bit.
bool isPut(WORD flags) {
    return flags == DISPATCH_PROPERTYPUT || flags == DISPATCH_PROPERTYPUTREF;
}

// The arguments in reading order (IDispatch passes them last first), then any
// named arguments other than the one a property put carries.
std::wstring argumentsText(WORD flags, const DISPPARAMS& params) {
    std::wstring text = L"(";
    // Counting from cArgs down to 1 and reading i - 1 keeps the unsigned index from wrapping. With
    // rgvarg holding {b, a} the text becomes "(a, b)".
    for (UINT i = params.cArgs; i > 0; --i) {
        text += variantText(params.rgvarg[i - 1]);
        if (i > 1)
            text += L", ";
    }
    text += L")";
    const bool usualPut =
        isPut(flags) && params.cNamedArgs == 1 && params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    if (params.cNamedArgs > 0 && !usualPut) {
        text += L" named";
        for (UINT i = 0; i < params.cNamedArgs; ++i)
            text += L" " + std::to_wstring(params.rgdispidNamedArgs[i]);
    }
    return text;
}

// Whether the call has the shape ADO accepts for the member.
HRESULT checkShape(const Member& member, WORD flags, const DISPPARAMS& params) {
    // Testing the bit rather than the whole value accepts a combined "call|get", which late-bound
    // clients send when the syntax does not tell a method from a property.
    if (member.access == Access::Method)
        return (flags & DISPATCH_METHOD) == 0 ? DISP_E_MEMBERNOTFOUND
               : params.cNamedArgs != 0       ? DISP_E_NONAMEDARGS
                                              : S_OK;
    if (isPut(flags)) {
        if (member.access != Access::Property)
            return DISP_E_MEMBERNOTFOUND;
        if (params.cArgs != 1)
            return DISP_E_BADPARAMCOUNT;
        // A put must label its single argument with DISPID_PROPERTYPUT, as IDispatch requires.
        return params.cNamedArgs == 1 && params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT
                   ? S_OK
                   : DISP_E_PARAMNOTFOUND;
    }
    if ((flags & DISPATCH_PROPERTYGET) == 0)
        return DISP_E_MEMBERNOTFOUND;
    return params.cArgs == 0 ? S_OK : DISP_E_BADPARAMCOUNT;
}

HRESULT fail(const Failure& failure, const std::wstring& source, EXCEPINFO* exception) {
    if (!failure.description)
        return failure.code;
    // The caller may pass no EXCEPINFO and still gets DISP_E_EXCEPTION. When it does pass one, it
    // takes over the two strings and must free them.
    if (exception != nullptr) {
        *exception = {};
        exception->scode = failure.code;
        exception->bstrSource = SysAllocString(source.c_str());
        exception->bstrDescription = SysAllocStringLen(
            failure.description->data(), static_cast<UINT>(failure.description->size()));
    }
    return DISP_E_EXCEPTION;
}

// What ADO raises when a command runs or a recordset opens with no connection.
const Failure kNoConnection{static_cast<HRESULT>(0x800A0E7D),
                            L"The connection cannot be used to perform this operation. It is "
                            L"either closed or invalid in this context."};

std::wstring hex(HRESULT result) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"0x%08lX", static_cast<unsigned long>(result));
    return text;
}

} // namespace

// The address is registered as IDispatch*, the same pointer QueryInterface hands out and the
// destructor passes on, so nameOf can recognise the object by comparison.
FakeObject::FakeObject(Kind kind)
    : kind_(kind), serial_(objectCreated(kind, static_cast<IDispatch*>(this))) {
    comkit::objectCreated();
}

FakeObject::~FakeObject() {
    objectFreed(kind_, serial_, static_cast<IDispatch*>(this));
    comkit::objectDestroyed();
}

// Must produce the same text as serialName in control.cpp, so that an object's calls match its
// "new" and "free" lines.
std::wstring FakeObject::name() const {
    return std::wstring(classOf(kind_).name) + L"#" + std::to_wstring(serial_);
}

STDMETHODIMP FakeObject::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    bool known = iid == IID_IUnknown || iid == IID_IDispatch;
    for (const IID& answered : classOf(kind_).interfaces)
        known = known || iid == answered;
    if (!known) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) FakeObject::AddRef() {
    return InterlockedIncrement(&references_);
}

STDMETHODIMP_(ULONG) FakeObject::Release() {
    // The count starts at 1 for the creator. The result is kept in a local because the members are
    // gone after the delete.
    const ULONG left = InterlockedDecrement(&references_);
    if (left == 0)
        delete this;
    return left;
}

STDMETHODIMP FakeObject::GetTypeInfoCount(UINT* count) {
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP FakeObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr)
        *info = nullptr;
    return E_NOTIMPL;
}

// Only member names are known; named-parameter names are not.
STDMETHODIMP FakeObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (names == nullptr || ids == nullptr || count == 0)
        return E_INVALIDARG;
    // Each identifier gets a defined value first. With more than one name, ids[0] may still be
    // valid although the call returns DISP_E_UNKNOWNNAME for the rest.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    const Member* member = names[0] != nullptr ? memberNamed(kind_, names[0]) : nullptr;
    if (member == nullptr) {
        record(name() + L" lookup " + (names[0] != nullptr ? names[0] : L"(null)") + L" !unknown");
        return DISP_E_UNKNOWNNAME;
    }
    ids[0] = member->id;
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

STDMETHODIMP FakeObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                VARIANT* result, EXCEPINFO* exception, UINT*) {
    if (params == nullptr)
        return E_INVALIDARG;
    const Member* member = memberWithId(kind_, id);
    std::wstring line =
        name() + L" " + verbOf(flags) + L" " +
        (member != nullptr ? std::wstring(member->name) : L"#" + std::to_wstring(id)) +
        argumentsText(flags, *params);
    const HRESULT shape =
        member != nullptr ? checkShape(*member, flags, *params) : DISP_E_MEMBERNOTFOUND;
    // An unknown identifier ends here as well, so member is not null from this point on. A refused
    // call leaves the caller's result untouched.
    if (FAILED(shape)) {
        record(line + L" !refused " + hex(shape));
        return shape;
    }
    record(std::move(line));
    if (result != nullptr)
        VariantInit(result);
    const std::wstring source = L"ADODB." + std::wstring(classOf(kind_).name);
    // The test's failure is checked before the connection rule, so it also wins on an object that
    // has no connection.
    if (const auto failure = failureFor(kind_, member->name))
        return fail(*failure, source, exception);
    if (refusesWithoutConnection(*member))
        return fail(kNoConnection, source, exception);
    try {
        return perform(*member, flags, *params, result);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

bool FakeObject::refusesWithoutConnection(const Member& member) const {
    const bool needsConnection = (kind_ == Kind::Command && member.name == L"Execute") ||
                                 (kind_ == Kind::Recordset && member.name == L"Open");
    if (!needsConnection)
        return false;
    // Both classes that get this far have ActiveConnection in the table, so the lookup cannot
    // return null.
    const Member* active = memberNamed(kind_, L"ActiveConnection");
    const auto stored = values_.find(active->id);
    // Only a non-null object put as ActiveConnection counts. A connection string does not, nor
    // does a connection passed as an argument to Open; whether the connection is open is not
    // checked.
    return stored == values_.end() || (*stored->second).vt != VT_DISPATCH ||
           (*stored->second).pdispVal == nullptr;
}

HRESULT FakeObject::perform(const Member& member, WORD flags, const DISPPARAMS& params,
                            VARIANT* result) {
    // VariantCopyInd follows a BYREF argument and stores the value itself, so nothing kept here
    // points into the caller's memory. The first put creates the map entry.
    if (isPut(flags))
        return VariantCopyInd(values_[member.id].get(), &params.rgvarg[0]);
    // Exact comparison is enough below, because the name comes from the member table and not from
    // the client's spelling.
    const std::wstring_view name = member.name;
    if (name == L"Open" || name == L"Close") {
        open_ = name == L"Open";
        return S_OK;
    }
    // Returning before the branches also means that Execute creates no Recordset when nobody would
    // receive and release it.
    if (result == nullptr)
        return S_OK;
    if (name == L"State") {
        result->vt = VT_I4;
        result->lVal = stateAnswer(kind_).value_or(open_ ? 1 : 0);
    } else if (name == L"Supports") {
        result->vt = VT_BOOL;
        result->boolVal = supportsAnswer() ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (name == L"BeginTrans") {
        result->vt = VT_I4;
        result->lVal = 1;
    } else if (name == L"Execute") {
        // The new object's initial reference passes to the caller through result. It is marked
        // open, so its State answers 1 without a call to Open.
        FakeObject* rows = new FakeOf<Kind::Recordset>();
        rows->open_ = true;
        result->vt = VT_DISPATCH;
        result->pdispVal = rows;
    } else if (member.access != Access::Method) {
        const auto stored = values_.find(member.id);
        // A property that was never put reads as VT_EMPTY, left by the VariantInit in Invoke.
        if (stored != values_.end())
            return VariantCopy(result, stored->second.get());
    }
    return S_OK;
}

} // namespace fake_ado
