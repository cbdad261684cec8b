#include "whole_workbook.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// Whatever a store left on disk is judged without a crash, a hang or reading
// past what it holds; what is wrong is a sentence, never empty. The first byte
// picks the format the copy should be in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillmoor::uno::WorkbookContainer;
    if (size == 0)
        return 0;
    static const std::string path = "/tmp/quillmoor-whole-fuzz-" + std::to_string(getpid());
    constexpr WorkbookContainer kContainers[] = {
        WorkbookContainer::Zip, WorkbookContainer::Compound, WorkbookContainer::Xml};
    const WorkbookContainer container = kContainers[data[0] % 3];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(data + 1, 1, size - 1, file) == size - 1;
    if (std::fclose(file) != 0 || !written)
        return 0;
    const auto damage = quillmoor::uno::incompleteWorkbook(path, container);
    if (damage && damage->empty())
        __builtin_trap();
    return 0;
}
