#pragma once

#include "snapshot.h"

#include <QByteArray>

#include <optional>

namespace quillmoor::browser {

// Reads the snapshot script's JSON text. Nothing when the text is not a
// snapshot at all; a malformed element becomes an empty one so that the
// positions of the others still match the page's.
std::optional<Snapshot> readSnapshot(const QByteArray& json);

} // namespace quillmoor::browser
