#include "fxtfile.h"

#include "cp1251.h"
#include "gxt2rus.h"
#include "textfile.h"

#include <algorithm>

namespace quillet {

namespace {

constexpr std::string_view kHeader =
    "# Created with Quillet (Rus)\r\n"
    "# ------------------------------------------------------------\r\n"
    "\r\n";

bool isStripped(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x01 && u <= 0x20;
}

std::string_view strip(std::string_view line)
{
    while (!line.empty() && isStripped(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isStripped(line.back()))
        line.remove_suffix(1);
    return line;
}

bool isComment(std::string_view line)
{
    return line.empty() || line[0] == '#' || line[0] == ';' || line.substr(0, 2) == "//";
}

void readEntry(std::string_view line, DocumentTable &table)
{
    line = strip(line);
    if (isComment(line))
        return;
    size_t space = line.find(' ');
    std::string_view name = space == std::string_view::npos ? std::string_view() : line.substr(0, space);
    std::string text(space == std::string_view::npos ? line : line.substr(space + 1));
    GXT2Rus::GameToDisplayInPlace(text);
    table.appendRow(std::string(name), std::move(text));
}

} // namespace

void ReadFxtBytes(std::string_view bytes, DocumentTable &table)
{
    table.clear();
    // A NUL byte ends the text.
    bytes = bytes.substr(0, bytes.find('\0'));
    // Rough guess at the entry count, so big files do not regrow the table.
    table.reserve(static_cast<int>(std::min<size_t>(bytes.size() / 32, 1u << 24)));
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            readEntry(bytes.substr(start), table);
            break;
        }
        readEntry(bytes.substr(start, end - start), table);
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
}

void LoadFxtFile(const std::string &path, DocumentTable &table)
{
    table.clear();
    std::string bytes = ReadFileOrThrow(path);
    ReadFxtBytes(bytes, table);
}

std::string FxtFileBytes(const DocumentTable &table)
{
    size_t size = kHeader.size();
    for (const Row &r : table.rows())
        size += r.name.size() + r.text.size() + 3;
    std::string out;
    out.reserve(size);
    out.append(kHeader);
    for (const Row &r : table.rows()) {
        if (r.name.empty() || r.text.empty())
            continue;
        out.append(UpperCp1251(r.name));
        out.push_back(' ');
        size_t at = out.size();
        out.append(r.text);
        GXT2Rus::DisplayToGameInPlace(out.data() + at, r.text.size());
        out.append("\r\n");
    }
    return out;
}

void SaveFxtFile(const std::string &path, const DocumentTable &table)
{
    WriteFileSafely(path, FxtFileBytes(table));
}

} // namespace quillet
