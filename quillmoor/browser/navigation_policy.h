#pragma once

#include <QUrl>

namespace quillmoor::browser {

enum class NavigationSource {
    User, // typed or our own load, reload, back and forward
    Page, // links, forms, scripts and redirects of the page shown
};

// Pages may lead only to web addresses (and blank, data and blob documents in
// their frames); local files, other programs' schemes and browser-internal
// pages stay closed to them. Our own pages under qrc may link to each other.
bool mayNavigate(const QUrl& target, NavigationSource source, bool mainFrame, const QUrl& current);

} // namespace quillmoor::browser
