#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillmoor::browser {

// What a step did to one element of a snapshot, kept until the step ends and
// then sent to the page in one batch. The generation names the snapshot the
// index belongs to; the page ignores the action once a newer snapshot exists.
struct PageAction {
    // ChooseFile: `value` is the path the input's file chooser is answered with.
    enum class Kind { SetValue, Click, ChooseFile };
    Kind kind = Kind::Click;
    std::uint64_t generation = 0;
    int index = 0;
    std::string value = {};

    friend bool operator==(const PageAction&, const PageAction&) = default;
};

using ActionSink = std::function<void(PageAction)>;

} // namespace quillmoor::browser
