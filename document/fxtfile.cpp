#include "fxtfile.h"

#include "cp1251.h"
#include "fxtlines.h"
#include "gxt2rus.h"
#include "textfile.h"

#include <algorithm>

namespace quillet {

namespace {

constexpr std::string_view kHeader =
    "# Created with Quillet (Rus)\r\n"
    "# ------------------------------------------------------------\r\n"
    "\r\n";

// Returns the number of lines of bytes: LF, CR LF and a lone CR each end
// one, and a last line may have no end.
size_t countLines(std::string_view bytes)
{
    size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    for (size_t cr = bytes.find('\r'); cr != std::string_view::npos; cr = bytes.find('\r', cr + 1))
        if (cr + 1 == bytes.size() || bytes[cr + 1] != '\n')
            ++lines;
    return lines + 1;
}

} // namespace

void ReadFxtBytes(std::string_view bytes, DocumentTable &table)
{
    table.clear();
    // A NUL byte ends the text.
    bytes = bytes.substr(0, bytes.find('\0'));
    // Room for every line, so a big file neither regrows the table nor
    // holds much more than it needs.
    table.reserve(static_cast<int>(std::min<size_t>(countLines(bytes), 1u << 30)));
    ForEachFxtLine(bytes, [&](int, std::string_view raw) {
        FxtEntry entry = ParseFxtLine(raw);
        if (!entry.isEntry)
            return;
        std::string text(entry.text);
        GXT2Rus::GameToDisplayInPlace(text);
        table.appendRow(std::string(entry.name), std::move(text));
    });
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
    for (int i = 0; i < table.rowCount(); ++i)
        size += table.row(i).name.size() + table.row(i).text.size() + 3;
    std::string out;
    out.reserve(size);
    out.append(kHeader);
    for (int i = 0; i < table.rowCount(); ++i) {
        const Row &r = table.row(i);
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
