/*
 * Turns a cell's semicolon-separated text into normalised paths, and judges whether the file at a
 * path can be uploaded, giving a complaint or nothing. The two functions share no state: the first
 * works on the text alone, the second opens the file and goes by its leading bytes, not its
 * extension.
 */
#include "picture_files.h"

#include "page_text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace quillmoor {
namespace {

namespace fs = std::filesystem;

// The first bytes of each kind of picture the sites take.
constexpr std::string_view kSignatures[] = {
    "\xFF\xD8\xFF",      // JPEG
    "\x89PNG\r\n\x1A\n", // PNG
    "GIF87a",            // GIF
    "GIF89a",
};

} // namespace

std::vector<std::string> picturePaths(std::string_view cell, const std::string& folder) {
    std::vector<std::string> paths;
    while (!cell.empty()) {
        const std::size_t end = std::min(cell.find(';'), cell.size());
        const std::string_view part = trimBlanks(cell.substr(0, end));
        if (!part.empty()) {
            const fs::path path(part);
            paths.push_back(
                (path.is_absolute() ? path : fs::path(folder) / path).lexically_normal().string());
        }
        // Drops the separator as well: "a.jpg; b.png" has end 5, so 6 characters go. For the last
        // part end equals the size, and min keeps the cut inside the view.
        cell.remove_prefix(std::min(end + 1, cell.size()));
    }
    return paths;
}

std::optional<std::string> pictureProblem(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        return "no picture at " + inQuotes(path);
    if (!fs::is_regular_file(status))
        return inQuotes(path) + " is not a file";
    std::ifstream file(path, std::ios::binary);
    std::array<char, 8> head{};
    if (file.is_open())
        file.read(head.data(), head.size());
    if (!file.is_open() || file.bad())
        return inQuotes(path) + " cannot be read";
    // A file shorter than 8 bytes ends the read without setting bad(), so only the bytes received
    // are compared.
    const std::string_view start(head.data(), static_cast<std::size_t>(file.gcount()));
    for (const std::string_view signature : kSignatures)
        if (start.starts_with(signature))
            return std::nullopt;
    return inQuotes(path) + " is not a JPEG, PNG or GIF picture";
}

} // namespace quillmoor
