#include "browser_profiles.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <QWebEngineProfile>

namespace quillmoor::browser {
namespace {

// Where the toolkit itself puts a profile named "browser-profile/…": it
// writes its first file there before another folder can be set.
constexpr const char* kFolderName = "/QtWebEngine/browser-profile";
// Well inside the 255 bytes a file name may have.
constexpr qsizetype kLongestFolderName = 120;
constexpr qsizetype kKeptOfLongName = 50;

QString relativeFolder(const std::string& account) {
    return account.empty() ? QStringLiteral("user")
                           : QStringLiteral("accounts/") + accountFolderName(account);
}

} // namespace

std::optional<ProfileFolders> profileFoldersForThisRun() {
    if (qEnvironmentVariable("QUILLMOOR_BROWSER_PROFILE") == QLatin1String("throwaway"))
        return std::nullopt;
    return ProfileFolders{
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + kFolderName,
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + kFolderName};
}

QString accountFolderName(const std::string& account) {
    const QByteArray name = QByteArray::fromStdString(account);
    // '.' and '~' are encoded too: "." and ".." cannot come out, and '~' is
    // left to mark a long name.
    const QByteArray encoded = name.toPercentEncoding({}, ".~");
    if (encoded.size() <= kLongestFolderName)
        return QString::fromLatin1(encoded);
    const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(encoded.left(kKeptOfLongName) + '~' + hash);
}

BrowserProfiles::BrowserProfiles() = default;

BrowserProfiles::BrowserProfiles(ProfileFolders folders) : folders_(std::move(folders)) {}

BrowserProfiles::~BrowserProfiles() = default;

QWebEngineProfile* BrowserProfiles::profile(const std::string& account) {
    auto& made = profiles_[account];
    if (made)
        return made.get();
    // Not the toolkit's default profile: another pane's session is not this one's.
    if (!folders_) {
        made = std::make_unique<QWebEngineProfile>();
        return made.get();
    }
    made = std::make_unique<QWebEngineProfile>(QStringLiteral("browser-profile/") +
                                               relativeFolder(account));
    made->setPersistentStoragePath(storageFolder(account));
    made->setCachePath(cacheFolder(account));
    // A site's login is often a session cookie: kept as well.
    made->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    return made.get();
}

QString BrowserProfiles::storageFolder(const std::string& account) const {
    if (!folders_)
        return {};
    return folders_->storage + QLatin1Char('/') + relativeFolder(account);
}

QString BrowserProfiles::cacheFolder(const std::string& account) const {
    return folders_->cache + QLatin1Char('/') + relativeFolder(account);
}

} // namespace quillmoor::browser
