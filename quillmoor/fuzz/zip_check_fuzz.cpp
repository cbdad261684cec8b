#include "zip_check.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// Any file named as a workbook is judged without a crash, a hang or reading
// past what it holds; a damage found is a sentence, never empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/quillmoor-zip-fuzz-" + std::to_string(getpid()) + ".ods";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        return 0;
    const auto check = quillmoor::uno::checkWorkbookArchive(path);
    if (check.damage && check.damage->empty())
        __builtin_trap();
    return 0;
}
