#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillmoor::browser {

// What a step did to one element of a snapshot, kept until the step ends and
// then sent to the page in one batch. The generation names the snapshot the
// index belongs to; the page ignores the action once a newer snapshot exists.
struct PageAction {
    // ChooseFile: `value` is the path the input's file chooser is answered
    // with, and the input's form is sent. ChooseFiles: `files` answer it all
    // at once, and the page sends them itself.
    enum class Kind { SetValue, Click, ChooseFile, ChooseFiles };
    Kind kind = Kind::Click;
    std::uint64_t generation = 0;
    int index = 0;
    std::string value = {};
    std::vector<std::string> files = {};

    friend bool operator==(const PageAction&, const PageAction&) = default;
};

using ActionSink = std::function<void(PageAction)>;

} // namespace quillmoor::browser
