// The class Tessel.dll serves; comkit's server_exports.cpp holds the entry points.
#include <initguid.h>

#include "server_exports.h"
#include "tessel_object.h"

const comkit::ServedClass& comkit::servedClass() {
    static const ServedClass served{{CLSID_clsTessel, tessel::com::TesselObject::kProgId,
                                     tessel::com::TesselObject::kProgId, L"Apartment"},
                                    &factoryOf<tessel::com::TesselObject>};
    return served;
}
