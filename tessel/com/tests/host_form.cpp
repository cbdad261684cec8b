/*
 * Fakes an automation form with controls in memory, so that code driving controls through
 * IDispatch can be run and its effects inspected. A client gets the Controls collection from the
 * form, asks it for an enumerator, and reaches a control's properties by name, first with
 * GetIDsOfNames and then with Invoke. Property writes go to a shared log and started enumerations
 * to a shared counter, which the caller can keep hold of. Objects are reference counted and delete
 * themselves; propertyOf bypasses COM by casting back to the concrete classes.
 */
#include "host_form.h"

#include <algorithm>

namespace host {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// IUnknown for the fakes; `extra` is one more interface identifier answered.
template <class Interface> class Unknown : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        // The extra identifier gets the same Interface pointer back, so it only marks what the
        // object is and brings no further methods.
        if (iid == IID_IUnknown || iid == __uuidof(Interface) ||
            (extra_ != nullptr && iid == *extra_)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        // Kept in a local because references_ is gone once the object has deleted itself.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    explicit Unknown(const GUID* extra) : extra_(extra) {}
    // Virtual so that the delete in Release also destroys the derived class's members; protected
    // so that outside code has to go through Release.
    virtual ~Unknown() = default;

private:
    const GUID* extra_;
    // Starts at one for the creator's reference. The count is not interlocked, so an object must
    // stay on one thread.
    ULONG references_ = 1;
};

// IDispatch whose members are found by name in a fixed list.
class Dispatch : public Unknown<IDispatch> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (count != 1)
            return E_INVALIDARG;
        // Ids are list positions plus one and case is ignored: in Control's list "style" matches
        // index 1 and gets id 2, which memberName turns back into "Style".
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (_wcsicmp(members_[i].c_str(), names[0]) == 0) {
                ids[0] = static_cast<DISPID>(i + 1);
                return S_OK;
            }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

protected:
    Dispatch(const GUID* extra, std::vector<std::wstring> members)
        : Unknown(extra), members_(std::move(members)) {}
    const std::wstring& memberName(DISPID id) const {
        // Given for ids out of range, including negative ones such as DISPID_NEWENUM; static
        // because a reference to it is returned.
        static const std::wstring none;
        return id >= 1 && static_cast<std::size_t>(id) <= members_.size() ? members_[id - 1] : none;
    }

private:
    std::vector<std::wstring> members_;
};

class Control final : public Dispatch {
public:
    Control(ControlSpec props, std::shared_ptr<Log> log)
        : Dispatch(props.kind, {L"Text", L"Style", L"Value", L"Mask", L"Name"}),
          spec_(std::move(props)), log_(std::move(log)) {
        // Stored like the other properties so that clients can read it and propertyOf can find the
        // control; it replaces any Name already in the map.
        spec_.properties[L"Name"] = spec_.name;
    }

    const std::wstring& property(const std::wstring& name) { return spec_.properties[name]; }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT*) override {
        // The listed spelling, not the client's, is the map key and appears in the log. A listed
        // name that the spec did not supply is reported as not found.
        const std::wstring& name = memberName(id);
        if (name.empty() || spec_.properties.count(name) == 0)
            return DISP_E_MEMBERNOTFOUND;
        if (flags & DISPATCH_PROPERTYPUT) {
            if (params->cArgs != 1)
                return DISP_E_BADPARAMCOUNT;
            // Checked before the conversion and the store, so a failing put leaves the old value
            // in place and logs nothing.
            if (name == spec_.failingProperty) {
                if (exception != nullptr) {
                    *exception = {};
                    // 380 is 0x17C, which makes the code 0x800A017C.
                    exception->scode = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 380);
                    exception->bstrDescription = SysAllocString(L"Invalid property value");
                }
                return DISP_E_EXCEPTION;
            }
            VARIANT text;
            VariantInit(&text);
            if (FAILED(VariantChangeType(&text, &params->rgvarg[0], 0, VT_BSTR)))
                return DISP_E_TYPEMISMATCH;
            const std::wstring value(text.bstrVal, SysStringLen(text.bstrVal));
            // Taken from the argument as passed, since the converted copy is a string in either
            // case: putting the 16-bit integer 1 into Value of a control named Check logs
            // "Check.Value=1:I2", while the string "1" logs no suffix.
            const wchar_t* type = params->rgvarg[0].vt == VT_I2 ? L":I2" : L"";
            VariantClear(&text);
            spec_.properties[name] = value;
            log_->push_back(spec_.name + L"." + name + L"=" + value + type);
            return S_OK;
        }
        if (result == nullptr)
            return E_POINTER;
        VariantInit(result);
        // These two are held as text but read back as 16-bit integers, so their text must start
        // with a number in that range.
        if (name == L"Style" || name == L"Value") {
            result->vt = VT_I2;
            result->iVal = static_cast<SHORT>(std::stoi(spec_.properties[name]));
        } else {
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(spec_.properties[name].c_str());
        }
        return S_OK;
    }

private:
    ControlSpec spec_;
    std::shared_ptr<Log> log_;
};

using Items = std::vector<comkit::ComPtr<IDispatch>>;

class Enumerator final : public Unknown<IEnumVARIANT> {
public:
    explicit Enumerator(Items items) : Unknown(nullptr), items_(std::move(items)) {}
    STDMETHODIMP Next(ULONG count, VARIANT* out, ULONG* fetched) override {
        ULONG done = 0;
        while (done < count && next_ < items_.size()) {
            VariantInit(&out[done]);
            out[done].vt = VT_DISPATCH;
            // Detaching a copy leaves items_ its own reference and gives the caller one to
            // release.
            out[done].pdispVal = comkit::ComPtr<IDispatch>(items_[next_++]).detach();
            ++done;
        }
        if (fetched != nullptr)
            *fetched = done;
        // With two items left and a count of 3, two are delivered, fetched becomes 2 and S_FALSE
        // tells the client that the end was reached.
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        next_ = std::min<std::size_t>(items_.size(), next_ + count);
        return S_OK;
    }
    STDMETHODIMP Reset() override {
        next_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

private:
    Items items_;
    std::size_t next_ = 0;
};

class Collection final : public Dispatch {
public:
    Collection(Items items, std::shared_ptr<int> enumerations)
        : Dispatch(nullptr, {}), items_(std::move(items)), enumerations_(std::move(enumerations)) {}
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        // The member list is empty, so no name resolves here; clients must use the reserved
        // enumerator id.
        if (id != DISPID_NEWENUM || result == nullptr)
            return DISP_E_MEMBERNOTFOUND;
        ++*enumerations_;
        VariantInit(result);
        result->vt = VT_UNKNOWN;
        // The enumerator gets its own copy of the list and its own position, so several can run at
        // once; its initial reference passes to the caller.
        result->punkVal = new Enumerator(items_);
        return S_OK;
    }
    const Items& items() const { return items_; }

private:
    Items items_;
    std::shared_ptr<int> enumerations_;
};

class Form final : public Dispatch {
public:
    explicit Form(Collection* controls)
        : Dispatch(&tessel::com::kFormInterface, {L"Controls"}), controls_(controls) {}
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                        EXCEPINFO*, UINT*) override {
        if (memberName(id) != L"Controls" || !(flags & DISPATCH_PROPERTYGET) || result == nullptr)
            return DISP_E_MEMBERNOTFOUND;
        VariantInit(result);
        result->vt = VT_DISPATCH;
        result->pdispVal = comkit::ComPtr<Collection>(controls_).detach();
        return S_OK;
    }
    const Collection& controls() const { return *controls_.get(); }

private:
    comkit::ComPtr<Collection> controls_;
};

// Resolves the name Controls but refuses to invoke it and answers no form interface, so a
// successful name lookup alone does not identify a form.
class NonForm final : public Dispatch {
public:
    NonForm() : Dispatch(nullptr, {L"Controls"}) {}
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};

#pragma GCC diagnostic pop

} // namespace

// The controls share one log, so its entries keep the order of writes across the whole form.
comkit::ComPtr<IDispatch> makeForm(const std::vector<ControlSpec>& controls,
                                   std::shared_ptr<Log> log, std::shared_ptr<int> enumerations) {
    Items items;
    for (const auto& props : controls)
        items.emplace_back(new Control(props, log));
    return comkit::ComPtr<IDispatch>(
        new Form(new Collection(std::move(items), std::move(enumerations))));
}

comkit::ComPtr<IDispatch> makeNonForm() {
    return comkit::ComPtr<IDispatch>(new NonForm());
}

// The casts are unchecked, so form must come from makeForm. Names are compared with exact case,
// and the first match wins.
std::wstring propertyOf(IDispatch* form, const std::wstring& name, const std::wstring& property) {
    for (const auto& item : static_cast<Form*>(form)->controls().items()) {
        auto* control = static_cast<Control*>(item.get());
        if (control->property(L"Name") == name)
            return control->property(property);
    }
    return L"<no control>";
}

} // namespace host
