/*
 * Builds the argument lists for UNO load and store calls: property() makes one named value, and
 * properties() packs several into a Sequence.
 */
#pragma once

#include "uno_connection.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Sequence.hxx>

#include <initializer_list>

namespace quillmoor::uno {

// The named values the office takes for loading and storing documents.
inline css::beans::PropertyValue property(const char* name, const css::uno::Any& value) {
    css::beans::PropertyValue result;
    // The name must be plain ASCII.
    result.Name = OUString::createFromAscii(name);
    result.Value = value;
    return result;
}

inline css::uno::Sequence<css::beans::PropertyValue>
properties(std::initializer_list<css::beans::PropertyValue> values) {
    // The Sequence copies the values, so it outlives the braced list.
    return css::uno::Sequence<css::beans::PropertyValue>(values.begin(),
                                                         static_cast<sal_Int32>(values.size()));
}

} // namespace quillmoor::uno
