#pragma once

#include "com_ptr.h"
#include "form.h"

#include <windows.h>

#include <oaidl.h>

namespace tessel::com {

// The host form seen through automation: its `Controls` collection, interface
// queries for the kind test, and properties read and written by name.
class ComForm final : public Form {
public:
    explicit ComForm(IDispatch* form) : form_(comkit::ComPtr<IDispatch>::retain(form)) {}
    std::vector<std::shared_ptr<Control>> controls() override;

private:
    comkit::ComPtr<IDispatch> form_;
};

} // namespace tessel::com
