#pragma once

#include <windows.h>

#include <map>
#include <oaidl.h>
#include <vector>

namespace comkit {

// The positions of each method's optional string parameters that have no
// default value, read once from the interface's type information.
class OptionalTexts {
public:
    explicit OptionalTexts(ITypeInfo* info);
    // Null when the method has none.
    const std::vector<std::size_t>* of(DISPID id) const;

private:
    std::map<DISPID, std::vector<std::size_t>> positions_;
};

// The arguments of a late-bound method call, with each optional string
// parameter without a default that the caller left out (or passed as missing)
// filled in with the empty string: ITypeInfo::Invoke would hand the member a
// missing-value variant where it expects a string. Other calls pass through.
class OmittedArguments {
public:
    OmittedArguments(const OptionalTexts& texts, DISPID id, WORD flags, DISPPARAMS* params);
    OmittedArguments(const OmittedArguments&) = delete;
    OmittedArguments& operator=(const OmittedArguments&) = delete;
    ~OmittedArguments();

    DISPPARAMS* params() { return filled_ ? &replacement_ : original_; }

private:
    DISPPARAMS* original_;
    bool filled_ = false;
    std::vector<VARIANT> values_; // last to first, as IDispatch takes them
    std::vector<bool> owned_;
    DISPPARAMS replacement_{};
};

} // namespace comkit
