/*
 * Finds a method's optional strings without defaults in its type information, then rewrites
 * late-bound calls that leave them out. OptionalTexts records zero-based positions by member id;
 * OmittedArguments looks the id up, works on a copy of the arguments in reading order and turns it
 * back for IDispatch. When nothing needs filling, params returns the caller's own structure.
 */
#include "omitted_arguments.h"

#include "late_bound.h"

#include <algorithm>
#include <oleauto.h>

namespace comkit {
namespace {

bool isMissing(const VARIANT& value) {
    // A missing marker may also arrive behind one VARIANT reference.
    const VARIANT* inner = value.vt == (VT_BYREF | VT_VARIANT) ? value.pvarVal : &value;
    return inner != nullptr && inner->vt == VT_ERROR && inner->scode == DISP_E_PARAMNOTFOUND;
}

bool isOptionalText(const ELEMDESC& parameter) {
    const USHORT flags = parameter.paramdesc.wParamFlags;
    if (!(flags & PARAMFLAG_FOPT) || (flags & PARAMFLAG_FHASDEFAULT))
        return false;
    const TYPEDESC& type = parameter.tdesc;
    return type.vt == VT_BSTR || (type.vt == VT_PTR && type.lptdesc->vt == VT_BSTR);
}

} // namespace

// Walks the functions by index: Wine's GetFuncIndexOfMemId counts them
// differently from GetFuncDesc on the dispatch half of a dual interface.
OptionalTexts::OptionalTexts(ITypeInfo* info) {
    TYPEATTR* attributes = nullptr;
    if (info == nullptr || FAILED(info->GetTypeAttr(&attributes)))
        return;
    const UINT count = attributes->cFuncs;
    info->ReleaseTypeAttr(attributes);
    for (UINT index = 0; index < count; ++index) {
        FUNCDESC* function = nullptr;
        if (FAILED(info->GetFuncDesc(index, &function)))
            continue;
        std::size_t position = 0;
        for (SHORT i = 0; function->invkind == INVOKE_FUNC && i < function->cParams; ++i) {
            const ELEMDESC& parameter = function->lprgelemdescParam[i];
            // Callers do not pass the return value or the locale id, so neither takes up a
            // position.
            if (parameter.paramdesc.wParamFlags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID))
                continue;
            if (isOptionalText(parameter))
                positions_[function->memid].push_back(position);
            ++position;
        }
        info->ReleaseFuncDesc(function);
    }
}

const std::vector<std::size_t>* OptionalTexts::of(DISPID id) const {
    const auto found = positions_.find(id);
    return found == positions_.end() ? nullptr : &found->second;
}

OmittedArguments::OmittedArguments(const OptionalTexts& texts, DISPID id, WORD flags,
                                   DISPPARAMS* params)
    : original_(params) {
    const std::vector<std::size_t>* positions = texts.of(id);
    // Named arguments would break the mapping from array index to parameter position, so such
    // calls pass through.
    if (positions == nullptr || params == nullptr || params->cNamedArgs != 0 ||
        !(flags & DISPATCH_METHOD))
        return;

    // The caller's arguments in reading order, then the parameters it left out.
    std::vector<VARIANT> reading(params->rgvarg, params->rgvarg + params->cArgs);
    std::reverse(reading.begin(), reading.end());
    std::vector<bool> filled(reading.size(), false);
    for (const std::size_t position : *positions) {
        if (position < reading.size() && !isMissing(reading[position]))
            continue;
        // With one argument given and position 2 wanted, this adds markers at 1 and 2; index 2
        // then becomes the string while 1 stays missing.
        while (reading.size() <= position) {
            reading.push_back(missingArgument());
            filled.push_back(false);
        }
        VARIANT empty;
        VariantInit(&empty);
        empty.vt = VT_BSTR;
        empty.bstrVal = SysAllocStringLen(nullptr, 0);
        reading[position] = empty;
        filled[position] = true;
        filled_ = true;
    }
    if (!filled_)
        return;
    // Reversing both lists alike keeps each ownership flag beside its value.
    values_.assign(reading.rbegin(), reading.rend());
    owned_.assign(filled.rbegin(), filled.rend());
    replacement_ = DISPPARAMS{values_.data(), nullptr, static_cast<UINT>(values_.size()), 0};
}

// Frees only the strings allocated here; the other entries are missing markers or shallow copies
// that still belong to the caller.
OmittedArguments::~OmittedArguments() {
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (owned_[i])
            VariantClear(&values_[i]);
}

} // namespace comkit
