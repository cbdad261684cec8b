#pragma once

#include "xml_check.h"

#include <set>
#include <string>

namespace quillmoor::uno {

// Reads an ODF package's manifest (META-INF/manifest.xml), fed as it is
// unpacked, for the parts it lists with encryption data: a document saved
// with a password keeps those parts encrypted, so they read as noise.
class ManifestReader {
public:
    ManifestReader();

    void feed(const unsigned char* data, std::size_t length) { xml_.feed(data, length); }
    // The encrypted parts' paths inside the archive; none when the manifest
    // is not well-formed.
    std::set<std::string> finish();

private:
    static void onStart(void* reader, const char* name, const char** attributes);
    static void onEnd(void* reader, const char* name);

    std::string entry_; // the path of the file entry being read
    std::set<std::string> encrypted_;
    XmlCheck xml_;
};

} // namespace quillmoor::uno
