#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>

class QWebEngineProfile;

namespace quillmoor::browser {

// Where persistent profiles keep their cookies and storage, and their cache.
struct ProfileFolders {
    QString storage;
    QString cache;
};

// The user's folders (…/QtWebEngine/browser-profile in the data and the cache
// locations), or none when QUILLMOOR_BROWSER_PROFILE=throwaway: tests and
// demos run off the record and keep nothing.
std::optional<ProfileFolders> profileFoldersForThisRun();

// The folder, inside the accounts folder, of an account's profile. Only
// letters, digits, '-', '_' and '%' (percent-encoded UTF-8): never a
// separator, "." or "..". A name too long for a file name is cut and ends in
// '~' and its SHA-256, which no encoded name holds.
QString accountFolderName(const std::string& account);

// The browser profiles of one pane: the user's own (account "") and one for
// each account, made on first use and kept until this goes. Every page on
// one of them must go first.
class BrowserProfiles {
public:
    // Off the record: nothing outlives the program, or this.
    BrowserProfiles();
    // The user's own in `storage`/user, each account's in
    // `storage`/accounts/<accountFolderName>; their caches likewise.
    explicit BrowserProfiles(ProfileFolders folders);
    ~BrowserProfiles();
    BrowserProfiles(const BrowserProfiles&) = delete;
    BrowserProfiles& operator=(const BrowserProfiles&) = delete;

    QWebEngineProfile* profile(const std::string& account);
    // Where the account's cookies and storage are kept; empty off the record.
    QString storageFolder(const std::string& account) const;

private:
    QString cacheFolder(const std::string& account) const;

    std::optional<ProfileFolders> folders_;
    std::map<std::string, std::unique_ptr<QWebEngineProfile>> profiles_;
};

} // namespace quillmoor::browser
