#pragma once

// A small host form made of test COM objects: a form answering the form
// interface, its Controls collection, and controls answering the kind
// interfaces, with Text/Style/Value/Mask properties reached by name.
#include "com_ptr.h"
#include "control_kinds.h"

#include <windows.h>

#include <map>
#include <memory>
#include <oaidl.h>
#include <string>
#include <vector>

namespace host {

using Log = std::vector<std::wstring>;

struct ControlSpec {
    std::wstring name;
    const GUID* kind; // null: a control of no known kind (a label)
    std::map<std::wstring, std::wstring> properties;
    std::wstring failingProperty; // a put of this property fails with error 380
};

// Builds the form; every property write is appended to `log` as "name.Property=value".
comkit::ComPtr<IDispatch> makeForm(const std::vector<ControlSpec>& controls,
                                   std::shared_ptr<Log> log, std::shared_ptr<int> enumerations);
// An automation object that is not a form.
comkit::ComPtr<IDispatch> makeNonForm();

// The current properties of the control named `name` on a form built above.
std::wstring propertyOf(IDispatch* form, const std::wstring& name, const std::wstring& property);

} // namespace host
