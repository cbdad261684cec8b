/*
 * Checks how account names become folder names and where profiles are kept, without starting a
 * browser. The first two tests work on plain strings and paths; the last sets an environment
 * variable that the whole process shares and clears it at the end.
 */
#include "browser_profiles.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace quillmoor::browser {
namespace {

TEST(AccountFolderName, IsOneSafeFileNamePerAccount) {
    struct Case {
        std::string account;
        const char* folder; // nullptr: a long name, checked by its shape
    };
    const std::string longName(300, 'a');
    // The percent sign is escaped as well, so "%2e" becomes "%252e" and cannot be confused with an
    // escaped dot. The two long names share their first 300 characters, so merely cutting them off
    // would make them collide.
    const Case cases[] = {
        {"ann", "ann"},
        {"Ann-B_2", "Ann-B_2"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"../x", "%2E%2E%2Fx"},
        {"a/b", "a%2Fb"},
        {"/abs", "%2Fabs"},
        {"a\\b", "a%5Cb"},
        {"a b", "a%20b"},
        {"~", "%7E"},
        {"%2e", "%252e"},
        {"Zo\xc3\xab", "Zo%C3%AB"},
        {std::string("a\0b", 3), "a%00b"},
        {longName, nullptr},
        {longName + "b", nullptr},
        {std::string(300, '/'), nullptr},
    };
    const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_%~-]+$"));
    std::set<QString> folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        const QString folder = accountFolderName(c.account);
        // A raw tilde marks a shortened name. The account "~" cannot be mistaken for one, since it
        // is written "%7E".
        if (c.folder != nullptr)
            EXPECT_EQ(folder, QString::fromLatin1(c.folder));
        else
            EXPECT_TRUE(folder.contains(QLatin1Char('~'))) << folder.toStdString();
        EXPECT_TRUE(safe.match(folder).hasMatch()) << folder.toStdString();
        EXPECT_LE(folder.size(), 255);
        folders.insert(folder);
    }
    // The set is as large as the table only if no two accounts got the same folder.
    EXPECT_EQ(folders.size(), std::size(cases));
}

TEST(BrowserProfileFolders, EveryAccountIsInsideTheAccountsFolder) {
    const BrowserProfiles profiles(ProfileFolders{"/data/profiles", "/cache/profiles"});
    EXPECT_EQ(profiles.storageFolder(""), "/data/profiles/user");
    // An account called "user" lands in accounts/user, apart from the user's own folder one level
    // up.
    for (const std::string account : {"..", "../user", "a/../../b", "user"})
        EXPECT_EQ(profiles.storageFolder(account),
                  "/data/profiles/accounts/" + accountFolderName(account));
    // Without folders there is no storage path, even for a named account.
    EXPECT_EQ(BrowserProfiles().storageFolder("ann"), "");
}

TEST(BrowserProfileFolders, ThrowawayRunsKeepNothing) {
    struct Case {
        const char* value; // nullptr: unset
        bool kept;
    };
    for (const Case& c :
         {Case{nullptr, true}, Case{"", true}, Case{"user", true}, Case{"throwaway", false}}) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("QUILLMOOR_BROWSER_PROFILE", c.value, 1);
        else
            unsetenv("QUILLMOOR_BROWSER_PROFILE");
        const auto folders = profileFoldersForThisRun();
        ASSERT_EQ(folders.has_value(), c.kept);
        if (folders) {
            EXPECT_TRUE(folders->storage.endsWith("/browser-profile"));
            EXPECT_TRUE(folders->cache.endsWith("/browser-profile"));
            // Both paths end alike, so this makes sure that they lie under different parents.
            EXPECT_NE(folders->storage, folders->cache);
        }
    }
    unsetenv("QUILLMOOR_BROWSER_PROFILE");
}

} // namespace
} // namespace quillmoor::browser
