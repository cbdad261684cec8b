/*
 * Loads the ODBC installer library on first use, looks up its function and forwards each request
 * to it as UTF-8 text. The handle and the function pointer are kept, so later calls skip the
 * lookup.
 */
#include "dynamic_installer.h"

#include "text/utf_convert.h"

#include <dlfcn.h>

namespace quarto::odbc {

DynamicInstaller::DynamicInstaller(std::string library, std::string function)
    : library_(std::move(library)), function_(std::move(function)) {}

DynamicInstaller::~DynamicInstaller() {
    if (handle_)
        dlclose(handle_);
}

DynamicInstaller::ConfigDataSourceFunction DynamicInstaller::bind() {
    if (configDataSource_)
        return configDataSource_;
    if (!handle_)
        handle_ = dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw libraryNotFound(library_);
    // If the lookup fails the handle stays, so another call repeats only this step.
    void* symbol = dlsym(handle_, function_.c_str());
    if (!symbol)
        throw entryPointNotFound(function_, library_);
    configDataSource_ = reinterpret_cast<ConfigDataSourceFunction>(symbol);
    return configDataSource_;
}

std::int32_t DynamicInstaller::configDataSource(std::uint16_t request, const std::u16string& driver,
                                                const std::u16string& attributes) {
    const ConfigDataSourceFunction function = bind();
    // Both strings must outlive the call, which receives bare pointers into them.
    const std::string ansiDriver = text::toUtf8(driver);
    const std::string ansiAttributes = text::toUtf8(attributes);
    return function(nullptr, request, ansiDriver.c_str(), ansiAttributes.c_str());
}

} // namespace quarto::odbc
