#pragma once

#include "page_action.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace quillmoor::browser {

// Elements one snapshot carries at most; past that the snapshot is marked
// truncated. Well above the 32,767 positions the engine's cursor can name.
inline constexpr int kMaxSnapshotElements = 100000;

// Injected into every frame as its document is created. Logs `tag`, a blank,
// a kind and a blank before the frame's address: "begin" when a top-level
// document is created, "top" or "frame" on the window's load event.
QString completionScript(const QString& tag);

// Serialises every element of the top-level document in document order as
// JSON text and keeps the elements in the script world under `generation`.
QString snapshotScript(std::uint64_t generation, int maxElements = kMaxSnapshotElements);

// Applies recorded actions in order to the kept elements; an action whose
// generation is not the kept one is skipped. Evaluates to [applied, skipped].
QString actionBatchScript(const std::vector<PageAction>& actions);

} // namespace quillmoor::browser
