#include "input_reader.h"

#include <QByteArray>

#include <cstdint>

using namespace quillmoor::browser;

// Whatever the recording script tells (a page's names and values in it) is
// read or refused, and a password's value is never kept.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = readUserInput(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (input && input->kind == quillmoor::UserInput::Kind::Password && !input->value.empty())
        __builtin_trap();
    return 0;
}
