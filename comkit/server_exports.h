#pragma once

#include "class_factory.h"
#include "registration.h"

#include <windows.h>

#include <unknwn.h>

namespace comkit {

// A server's one creatable class: what the four entry points in
// server_exports.cpp serve and register.
struct ServedClass {
    ServerIdentity identity;
    IClassFactory& (*factory)();
};

// Defined once by each server, in its exports.cpp.
const ServedClass& servedClass();

template <class Object> IClassFactory& factoryOf() {
    return ClassFactory<Object>::instance();
}

} // namespace comkit
