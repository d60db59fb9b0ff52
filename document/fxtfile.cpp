#include "document/fxtfile.h"

#include "encoding/cp1251.h"
#include "document/fxtlines.h"
#include "encoding/gxt2rus.h"
#include "files/textfile.h"

#include <algorithm>
#include <cstring>

namespace quillet::document {

namespace {

constexpr std::string_view kHeader =
    "# Created with Quillet (Rus)\r\n"
    "# ------------------------------------------------------------\r\n"
    "\r\n";

// Takes the entry of the line [begin, end) into the table, as ParseFxtLine
// reads it; the text is converted to display form where it lies.
void stageLine(char *begin, char *end, DocumentTable &table)
{
    while (begin < end && IsFxtBlank(*begin))
        ++begin;
    while (end > begin && IsFxtBlank(end[-1]))
        --end;
    if (begin == end || IsFxtComment(std::string_view(begin, static_cast<size_t>(end - begin))))
        return;
    char *space = static_cast<char *>(std::memchr(begin, ' ', static_cast<size_t>(end - begin)));
    char *text = space ? space + 1 : begin;
    GXT2Rus::GameToDisplayInPlace(text, static_cast<size_t>(end - text));
    table.stageRow({begin, static_cast<size_t>(space ? space - begin : 0)}, {text, static_cast<size_t>(end - text)});
}

// Fills table from bytes, which it keeps, so that the rows point into them
// and no row costs an allocation of its own. The line rules are those of
// ForEachFxtLine: CR LF, CR and LF each end a line, and a NUL ends the text.
void fillTable(files::ByteBuffer bytes, DocumentTable &table)
{
    size_t size = bytes.size();
    table.adoptBytes(std::move(bytes));
    char *const data = table.adoptedBytes();
    if (const void *nul = size ? std::memchr(data, '\0', size) : nullptr)
        size = static_cast<size_t>(static_cast<const char *>(nul) - data);
    char *const end = data + size;
    char *start = data;
    try {
    while (start < end) {
        char *lf = static_cast<char *>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
        char *lineEnd = lf ? lf : end;
        char *next = lf ? lf + 1 : end;
        // A CR ends the line too: usually the one just before the LF.
        if (char *cr = static_cast<char *>(std::memchr(start, '\r', static_cast<size_t>(lineEnd - start)))) {
            lineEnd = cr;
            next = cr + 1;
            if (next < end && *next == '\n')
                ++next;
        }
        stageLine(start, lineEnd, table);
        start = next;
    }
    } catch (...) {
        table.clear(); // out of memory while staging: nothing half-checked stays
        throw;
    }
    table.commitStagedRows();
}

} // namespace

void ReadFxtBytes(std::string_view bytes, DocumentTable &table)
{
    files::ByteBuffer copy(bytes.size());
    if (!bytes.empty())
        std::memcpy(copy.data(), bytes.data(), bytes.size());
    fillTable(std::move(copy), table);
}

void LoadFxtFile(const std::string &path, DocumentTable &table, files::IoLimits *limits)
{
    table.clear();
    fillTable(files::ReadFileBufferOrThrow(path, limits), table);
}

namespace {

bool isWritten(RowView r)
{
    return !r.name.empty() && !r.text.empty();
}


// Writes the line of row r (name upper-cased, a space, the text in game
// codes, CR LF) to out, which has room for it. Returns the end.
char *formLine(RowView r, char *out)
{
    const auto *upper = reinterpret_cast<const unsigned char *>(encoding::UpperCp1251Table());
    for (char c : r.name)
        *out++ = static_cast<char>(upper[static_cast<unsigned char>(c)]);
    *out++ = ' ';
    std::memcpy(out, r.text.data(), r.text.size());
    GXT2Rus::DisplayToGameInPlace(out, r.text.size());
    out += r.text.size();
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

size_t lineSize(RowView r)
{
    return r.name.size() + r.text.size() + 3;
}

size_t fxtFileSize(const DocumentTable &table)
{
    size_t size = kHeader.size();
    for (int i = 0; i < table.rowCount(); ++i) {
        const RowView r = table.row(i);
        if (isWritten(r))
            size += lineSize(r);
    }
    return size;
}

// Writes the file's bytes for table to out, which holds fxtFileSize bytes.
void formFxtFile(const DocumentTable &table, char *out)
{
    std::memcpy(out, kHeader.data(), kHeader.size());
    out += kHeader.size();
    for (int i = 0; i < table.rowCount(); ++i)
        if (const RowView r = table.row(i); isWritten(r))
            out = formLine(r, out);
}

// Forms the file's bytes for a save a piece of about 1 MiB of whole lines
// at a time, so that a save of a big document needs no second copy of it
// and writes from a buffer that stays in the cache.
class FxtPieces
{
public:
    explicit FxtPieces(const DocumentTable &table) : m_table(table), m_buffer(kPiece) {}

    std::string_view next()
    {
        size_t used = 0;
        if (!m_headerDone) {
            std::memcpy(m_buffer.data(), kHeader.data(), kHeader.size());
            used = kHeader.size();
            m_headerDone = true;
        }
        for (; m_row < m_table.rowCount(); ++m_row) {
            const RowView r = m_table.row(m_row);
            if (!isWritten(r))
                continue;
            const size_t need = lineSize(r);
            if (used + need > m_buffer.size()) {
                if (used > 0)
                    break;
                m_buffer.resize(need); // a line longer than a piece
            }
            formLine(r, m_buffer.data() + used);
            used += need;
        }
        return {m_buffer.data(), used};
    }

private:
    static constexpr size_t kPiece = size_t(1) << 20;
    const DocumentTable &m_table;
    files::ByteBuffer m_buffer;
    bool m_headerDone = false;
    int m_row = 0;
};

} // namespace

std::string FxtFileBytes(const DocumentTable &table)
{
    std::string out(fxtFileSize(table), '\0');
    formFxtFile(table, out.data());
    return out;
}

void SaveFxtFile(const std::string &path, const DocumentTable &table, files::IoLimits *limits)
{
    FxtPieces pieces(table);
    files::WriteFileSafely(path, [&pieces] { return pieces.next(); }, limits);
}

} // namespace quillet::document
