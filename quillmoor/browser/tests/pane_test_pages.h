#pragma once

#include <QByteArray>

// What the real pane's tests share: how long they wait, and a page to load.
namespace quillmoor::browser::testing {

// Generous: a loaded machine can take seconds per page, and a passing wait
// ends as soon as its condition holds.
inline constexpr int kWaitMs = 30000;
// How long a page is watched for completions that should not come.
inline constexpr int kQuietMs = 300;

inline const QByteArray kPlain = "<!DOCTYPE html><title>plain</title><p>Plain page.</p>";

} // namespace quillmoor::browser::testing
