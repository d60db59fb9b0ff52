#include "document/fxtfile.h"

#include "encoding/cp1251.h"
#include "document/fxtlines.h"
#include "encoding/gxt2rus.h"
#include "files/textfile.h"

#include <cstring>

namespace quillet::document {

namespace {

constexpr std::string_view kHeader =
    "# Created with Quillet (Rus)\r\n"
    "# ------------------------------------------------------------\r\n"
    "\r\n";

// Fills table from bytes, which it keeps, so that the rows point into them
// and no row costs an allocation of its own. Lines and entries are those of
// ForEachFxtLine and ParseFxtLine, up to the first NUL, which ends the text;
// each text turns into display form where it lies. Returns where that NUL
// stands.
std::optional<NulStop> fillTable(files::ByteBuffer bytes, DocumentTable &table)
{
    const size_t size = bytes.size();
    table.adoptBytes(std::move(bytes));
    char *const data = table.adoptedBytes();
    // The lines up to the NUL, as ForEachFxtLine gives them, with one look
    // for the NUL.
    const std::string_view all(data, size);
    const size_t nul = all.find('\0');
    const std::optional<NulStop> stop = nul == std::string_view::npos ? std::nullopt : FindNulStop(all);
    try {
        ForEachPhysicalLine(all.substr(0, nul), [&](int, std::string_view rawLine) {
            const FxtEntry entry = ParseFxtLine(rawLine);
            if (!entry.isEntry)
                return;
            char *const text = data + (entry.text.data() - data);
            GXT2Rus::GameToDisplayInPlace(text, entry.text.size());
            table.stageRow(entry.name, entry.text);
        });
    } catch (...) {
        table.clear(); // out of memory while staging: nothing half-checked stays
        throw;
    }
    table.commitStagedRows();
    return stop;
}

} // namespace

std::optional<NulStop> ReadFxtBytes(std::string_view bytes, DocumentTable &table)
{
    files::ByteBuffer copy(bytes.size());
    if (!bytes.empty())
        std::memcpy(copy.data(), bytes.data(), bytes.size());
    return fillTable(std::move(copy), table);
}

std::optional<NulStop> LoadFxtFile(const std::string &path, DocumentTable &table, files::IoLimits *limits)
{
    table.clear();
    return fillTable(files::ReadFileBufferOrThrow(path, limits), table);
}

std::string_view FxtFileHeader()
{
    return kHeader;
}

char *FormFxtLine(std::string_view name, std::string_view text, char *out)
{
    const auto *upper = reinterpret_cast<const unsigned char *>(encoding::UpperCp1251Table());
    for (char c : name)
        *out++ = static_cast<char>(upper[static_cast<unsigned char>(c)]);
    *out++ = ' ';
    std::memcpy(out, text.data(), text.size());
    GXT2Rus::DisplayToGameInPlace(out, text.size());
    out += text.size();
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

namespace {

bool isWritten(RowView r)
{
    return IsWrittenEntry(r.name, r.text);
}

size_t lineSize(RowView r)
{
    return FxtLineSize(r.name, r.text);
}

// Lays out the FXT file of a table a piece of about 1 MiB of whole lines at
// a time: the header, then the line of each row with a name and a text. A
// save writes the pieces as they come, so that it needs no second copy of a
// big document and writes from a buffer that stays in the cache.
class FxtPieces
{
public:
    explicit FxtPieces(const DocumentTable &table) : m_table(table), m_buffer(kPiece) {}

    // Returns the size of the whole file, for a caller that keeps it in one
    // block.
    size_t fileSize() const
    {
        size_t size = kHeader.size();
        for (int i = 0; i < m_table.rowCount(); ++i)
            if (const RowView r = m_table.row(i); isWritten(r))
                size += lineSize(r);
        return size;
    }

    // Returns the next piece of the file, empty once the file is complete.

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
            FormFxtLine(r.name, r.text, m_buffer.data() + used);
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
    FxtPieces pieces(table);
    std::string out;
    out.reserve(pieces.fileSize());
    for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next())
        out += piece;
    return out;
}

void SaveFxtFile(const std::string &path, const DocumentTable &table, files::IoLimits *limits)
{
    FxtPieces pieces(table);
    files::WriteFileSafely(path, [&pieces] { return pieces.next(); }, limits);
}

} // namespace quillet::document
