#include "dispatch_call.h"

namespace ado_client {

void get(IDispatch* object, const wchar_t* name, Outcome& outcome) {
    Arguments none;
    call(object, name, none, outcome, DISPATCH_PROPERTYGET);
}

void put(IDispatch* object, const wchar_t* name, Arguments& value, Outcome& outcome, WORD flags) {
    call(object, name, value, outcome, flags);
}

} // namespace ado_client
