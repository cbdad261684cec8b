#pragma once

#include "form.h"

#include <windows.h>

#include <array>
#include <guiddef.h>

namespace tessel::com {

// The interface identifiers by which the host's form and controls are
// recognised. A host whose forms package answers other identifiers sets its own
// here (see the README); the clearing logic does not change.
inline constexpr GUID kFormInterface = {
    0xCB326F40, 0xC604, 0x4321, {0x90, 0xE9, 0xB7, 0x2F, 0x32, 0xA8, 0xF8, 0xC6}};

struct ControlKindInterface {
    ControlKind kind;
    GUID interfaceId;
};

inline constexpr std::array<ControlKindInterface, 4> kControlKindInterfaces{{
    {ControlKind::TextBox,
     {0x96125E5E, 0x3262, 0x4DFA, {0xBC, 0x7C, 0xA9, 0xB7, 0xE5, 0xC0, 0x1B, 0x05}}},
    {ControlKind::ComboBox,
     {0x5E4A82B3, 0x8A5D, 0x40FF, {0xBC, 0xE2, 0x8D, 0xB5, 0x86, 0xA7, 0xC8, 0xC1}}},
    {ControlKind::CheckBox,
     {0x4BDF1F6C, 0x2D68, 0x431F, {0xAA, 0x25, 0xDB, 0x92, 0x6F, 0xB5, 0x6B, 0x45}}},
    {ControlKind::MaskedEditBox,
     {0x535F754C, 0xD7C6, 0x4A00, {0x8E, 0xDC, 0xAA, 0x63, 0xA2, 0x9A, 0x60, 0xB1}}},
}};

} // namespace tessel::com
