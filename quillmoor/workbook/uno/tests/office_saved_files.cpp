/*
 * Makes password-protected files by having a running office load a document and store a copy of
 * it. storeWithPassword connects through the named pipe and does the loading, storing and closing
 * within one connection call. passwordProperty picks the form in which the export filter takes the
 * password.
 */
#include "office_saved_files.h"

#include "uno_properties.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <algorithm>
#include <array>
#include <string_view>

namespace quillmoor::uno::testing {
namespace {

using css::uno::Any;

// The Office Open XML filters ignore a plain password: they encrypt with the
// one given as encryption data, with the kind of encryption named.
constexpr std::array<std::string_view, 3> kEncryptionDataFilters{
    "Calc MS Excel 2007 XML", "Calc MS Excel 2007 VBA XML", "Calc Office Open XML"};

// "calc8" is not in the list and gets a plain Password property, while "Calc MS Excel 2007 XML"
// gets EncryptionData. Names are compared exactly, so a new filter of that family has to be added
// to the list.
css::beans::PropertyValue passwordProperty(const std::string& filter, const std::string& password) {
    if (std::find(kEncryptionDataFilters.begin(), kEncryptionDataFilters.end(), filter) ==
        kEncryptionDataFilters.end())
        return property("Password", Any(toUString(password)));
    const css::beans::NamedValue key[] = {
        {"OOXPassword", Any(toUString(password))},
        {"CryptoType", Any(OUString("StrongEncryptionDataSpace"))}};
    // The sequence copies the two entries, so the local array may go when this returns.
    return property("EncryptionData", Any(css::uno::Sequence<css::beans::NamedValue>(key, 2)));
}

} // namespace

void storeWithPassword(const std::string& pipeName, const std::string& source,
                       const std::string& target, const std::string& filter,
                       const std::string& password) {
    using css::uno::UNO_QUERY_THROW;
    const auto connection = OfficeConnection::open(QUILL_OFFICE_PROGRAM_DIR, pipeName);
    connection->call(CallLength::Lengthy, [&] {
        const Reference<css::lang::XComponent> document =
            Reference<css::frame::XComponentLoader>(connection->desktop(), UNO_QUERY_THROW)
                ->loadComponentFromURL(fileUrl(source), "_blank", 0,
                                       properties({property("Hidden", Any(true))}));
        // Passing true hands over ownership: whoever objects to the closing must close the
        // document later.
        const auto close = [&] {
            Reference<css::util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
        };
        // The document is loaded hidden, so nobody could close it by hand; it is closed here
        // whether or not storing worked, and the error is passed on.
        try {
            Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
                ->storeToURL(fileUrl(target),
                             properties({property("FilterName", Any(toUString(filter))),
                                         passwordProperty(filter, password)}));
        } catch (...) {
            close();
            throw;
        }
        close();
    });
}

} // namespace quillmoor::uno::testing
