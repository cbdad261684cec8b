#pragma once

#include <optional>
#include <string>

namespace quillmoor::uno {

// What the check of a workbook file found.
struct ArchiveCheck {
    // What is wrong with the archive, or nothing.
    std::optional<std::string> damage;
    // Its content is encrypted (saved with a password), so it opens only with that password.
    bool passwordProtected = false;

    bool operator==(const ArchiveCheck&) const = default;
};

// Reads every member of the zip archive at `path` (an .xlsx or .ods) and
// checks its size and CRC, and that the XML parts are well-formed XML. The
// office loads a workbook with a damaged member as an empty or partial one
// without a word, and saving that would overwrite the user's file with less
// than it held. Parts an ODF manifest lists as encrypted are not XML until
// decrypted; encrypted content, or an encrypted .xlsx (a compound document
// holding the encrypted package), counts as protected by a password. Finds
// nothing for an intact archive, a file that is neither, or one it cannot
// judge (zip64, zip-encrypted or unusual members).
ArchiveCheck checkWorkbookArchive(const std::string& path);

} // namespace quillmoor::uno
