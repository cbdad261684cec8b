#pragma once

namespace quillmoor {

// Function keys by the host's key codes: F1 is 112.
inline constexpr int kKeyF1 = 112;
inline constexpr int kKeyF2 = 113; // start a posting
inline constexpr int kKeyF3 = 114; // browse for the workbook
inline constexpr int kKeyF5 = 116; // hold the step; the page reloads

} // namespace quillmoor
