/*
 * Turns a read-back of a stored file into a phrase that can follow "the office wrote an incomplete
 * copy", or nothing. Unreadable and empty files are settled first; then the container picks one
 * check, which takes over the same open stream at its first byte.
 */
#include "whole_workbook.h"

#include "compound_file.h"
#include "xml_check.h"
#include "zip_check.h"

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace quillmoor::uno {
namespace {

constexpr std::array<unsigned char, 4> kZipStart{'P', 'K', 3, 4};

std::optional<std::string> incompleteArchive(std::ifstream& file, const std::string& path) {
    std::array<unsigned char, kZipStart.size()> start{};
    file.read(reinterpret_cast<char*>(start.data()), start.size());
    // A file under four bytes fails the read itself, so it is reported here too.
    if (!file || start != kZipStart)
        return "it is not a zip archive";
    return checkWorkbookArchive(path).damage;
}

std::optional<std::string> incompleteCompound(std::ifstream& file) {
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    return compoundStreamDamage(bytes, u"Workbook");
}

std::optional<std::string> incompleteXml(std::ifstream& file) {
    XmlCheck xml;
    std::array<char, 64 * 1024> chunk{};
    // The last read usually comes up short and fails, yet its bytes still count: 70000 bytes
    // arrive as 65536, then 4464 through gcount().
    while (file.read(chunk.data(), chunk.size()) || file.gcount() > 0)
        xml.feed(reinterpret_cast<const unsigned char*>(chunk.data()),
                 static_cast<std::size_t>(file.gcount()));
    if (auto broken = xml.finish())
        return "it " + *broken;
    return std::nullopt;
}

} // namespace

std::optional<std::string> incompleteWorkbook(const std::string& path,
                                              WorkbookContainer container) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "it cannot be read back";
    // peek() leaves the byte unread, so the checks below still see the file's start.
    if (file.peek() == std::ifstream::traits_type::eof())
        return "it is empty";
    switch (container) {
    case WorkbookContainer::Zip:
        return incompleteArchive(file, path);
    case WorkbookContainer::Compound:
        return incompleteCompound(file);
    case WorkbookContainer::Xml:
        return incompleteXml(file);
    }
    return std::nullopt;
}

} // namespace quillmoor::uno
