// The class Quarto.dll serves; comkit's server_exports.cpp holds the entry points.
#include <initguid.h>

#include "database_object.h"
#include "server_exports.h"

const comkit::ServedClass& comkit::servedClass() {
    static const ServedClass served{{CLSID_clsDatabase, quarto::com::DatabaseObject::kProgId,
                                     quarto::com::DatabaseObject::kProgId, L"Apartment"},
                                    &factoryOf<quarto::com::DatabaseObject>};
    return served;
}
