#pragma once

#include "page_action.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace quillmoor::browser {

// Elements one snapshot carries at most; past that the snapshot is marked
// truncated. Well above the 32,767 positions the engine's cursor can name.
inline constexpr int kMaxSnapshotElements = 100000;

// Snapshot text a completion carries at most (UTF-16 units); a larger
// snapshot is taken by the pane when the step runs.
inline constexpr int kMaxCarriedSnapshot = 4 * 1024 * 1024;

// Injected into every frame as its document is created. Logs `tag`, a blank,
// a kind and a blank before the frame's address: "begin" when a top-level
// document is created, "top" or "frame" on the window's load event. "top"
// adds a line break and the document's snapshot as snapshotScript makes it,
// under a token of its own, unless the snapshot failed or exceeds `carryLimit`.
QString completionScript(const QString& tag, int maxElements = kMaxSnapshotElements,
                         int carryLimit = kMaxCarriedSnapshot);

// Injected into the top-level document while a flow is recorded: logs `tag`,
// " input " and a JSON object for each input event of the user's own (a
// link followed, a field typed, a list or radio chosen, a box ticked, files
// chosen, a button pressed), as readUserInput reads it.
QString recordingScript(const QString& tag);

// Serialises every element of the top-level document in document order as
// JSON text and keeps the elements in the script world under `generation`,
// replacing the snapshot asked for before. The snapshot a completion carried
// is kept beside it: a frame's step may ask for one before the page's step
// runs on the carried one.
QString snapshotScript(std::uint64_t generation, int maxElements = kMaxSnapshotElements);

// Applies recorded actions in order to the kept elements; an action whose
// generation is neither kept one is skipped. Evaluates to [applied, skipped,
// leaving, upload]: leaving when a click followed a link or sent a form that
// replaces the page with one from the web; upload, for the batch's one file
// choice, the [x, y] page point of its input to click, else null. Once the
// input changes, its form is sent and "`tag` upload leaving" (or "staying")
// is logged.
QString actionBatchScript(const std::vector<PageAction>& actions, const QString& tag);

} // namespace quillmoor::browser
