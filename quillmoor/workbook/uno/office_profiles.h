#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillmoor::uno {

// A file of /proc (or any small file), or nothing when it cannot be read
// whole: such a file goes with its process, in the middle of a read too.
std::string processFileText(const std::string& path);

// Where temporary files and throwaway profiles go: $TMPDIR, else /tmp.
std::string temporaryFolder();
// This machine's name, and our login name, as an office writes them in its locks.
std::string hostName();
std::string loginName();

// The mkdtemp pattern of a throwaway office profile: a folder
// "quillmoor-office-XXXXXX" in the temporary folder.
std::string throwawayProfilePattern();
// Whether `folder` is a throwaway profile made from that pattern in `temporary`.
bool isThrowawayProfile(const std::string& folder, const std::string& temporary);

// The office's version as "MAJOR.MINOR", read from the ProductKey of its
// program folder's bootstraprc ("LibreOffice 7.4"); nothing when unreadable.
std::optional<std::string> officeVersion(const std::string& programDir);

// Makes the profile `folder` with `version` as the office version that last
// ran there, unless it has a "user" folder already. An office that finds no
// such version runs its graphics self-tests before it takes connections, half
// a second of every start, and only a start with a window records one. A
// profile that exists is the user's and stays as it is.
void seedNewProfile(const std::string& folder, const std::string& version);

// The profile an office started without -env:UserInstallation uses:
// $XDG_CONFIG_HOME when that folder exists, else $HOME/.config, then libreoffice/4.
std::string defaultProfileDir();

// `folder` in one spelling, so that two names of it compare equal ("/a/./b/" is "/a/b").
std::string folderKey(const std::string& folder);

// An office process (soffice.bin) as its command line shows it.
struct RunningOffice {
    pid_t pid = 0;
    // The value of its -env:UserInstallation= argument; nothing for an office
    // on the default profile.
    std::optional<std::string> profileUrl;
};

// The offices running here, one entry per profile argument, read from
// `procDir`; nothing when the processes cannot be listed at all.
std::optional<std::vector<RunningOffice>> runningOffices(const std::string& procDir = "/proc");

} // namespace quillmoor::uno
