/*
 * Checks a target's scheme against rules in order, the first match deciding.
 */
#include "navigation_policy.h"

namespace quillmoor::browser {

bool mayNavigate(const QUrl& target, NavigationSource source, bool mainFrame, const QUrl& current) {
    if (!target.isValid())
        return false;
    const QString scheme = target.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    // Only page-made navigations get past here, so a typed file: address is allowed while a link
    // to one ends in false.
    if (source == NavigationSource::User)
        return true;
    if (scheme == QLatin1String("about"))
        return true;
    if (scheme == QLatin1String("qrc"))
        return current.scheme() == QLatin1String("qrc");
    if (!mainFrame)
        return scheme == QLatin1String("data") || scheme == QLatin1String("blob");
    return false;
}

} // namespace quillmoor::browser
