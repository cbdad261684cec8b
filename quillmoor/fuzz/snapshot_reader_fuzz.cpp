#include "snapshot_reader.h"

#include <QByteArray>

#include <cstdint>

using namespace quillmoor::browser;

// Any text the page sends back is read or refused; never more elements than
// a snapshot can carry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto snapshot = readSnapshot(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (snapshot && snapshot->elements.size() > size)
        __builtin_trap();
    return 0;
}
