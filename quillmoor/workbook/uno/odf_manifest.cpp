/*
 * Collects the paths of the file entries that carry encryption data while the manifest passes
 * through the XML parser. The start handler keeps the current entry's path in entry_ and adds it
 * to the set when an encryption-data element follows; the end handler forgets it.
 */
#include "odf_manifest.h"

#include <cstring>

namespace quillmoor::uno {
namespace {

constexpr const char* kFileEntry = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0 file-entry";
constexpr const char* kFullPath = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0 full-path";
constexpr const char* kEncryptionData =
    "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0 encryption-data";

} // namespace

ManifestReader::ManifestReader() : xml_(XmlCheck::Elements{this, &onStart, &onEnd}) {}

std::set<std::string> ManifestReader::finish() {
    // A parse error drops what was gathered before it too.
    if (xml_.finish())
        return {};
    return encrypted_;
}

void ManifestReader::onStart(void* reader, const char* name, const char** attributes) {
    auto& self = *static_cast<ManifestReader*>(reader);
    if (std::strcmp(name, kFileEntry) == 0) {
        // Cleared first, so that an entry without a full-path cannot inherit an earlier one's
        // path.
        self.entry_.clear();
        for (const char** attribute = attributes; attribute[0]; attribute += 2)
            if (std::strcmp(attribute[0], kFullPath) == 0)
                self.entry_ = attribute[1];
    } else if (std::strcmp(name, kEncryptionData) == 0 && !self.entry_.empty()) {
        self.encrypted_.insert(self.entry_);
    }
}

void ManifestReader::onEnd(void* reader, const char* name) {
    if (std::strcmp(name, kFileEntry) == 0)
        static_cast<ManifestReader*>(reader)->entry_.clear();
}

} // namespace quillmoor::uno
