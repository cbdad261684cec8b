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
    // A question with Yes and No; true for Yes. Where no one can answer, No.
    virtual bool ask(const std::string& question, const std::string& title) = 0;
};

} // namespace quillmoor
