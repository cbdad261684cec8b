#pragma once

#include <string>

namespace quillmoor {

inline constexpr const char* kApplicationTitle = "QUILLMOOR";

enum class MessageIcon { None, Exclamation, Information, Critical };

// A modal message box with an OK button: `show` returns when the user closes it.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(const std::string& text, const std::string& title, MessageIcon icon) = 0;
};

} // namespace quillmoor
