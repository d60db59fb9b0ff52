#include "encoding/hexdigits.h"
#include "tools/fxtconv/fxtconverter.h"

#include "encoding/cp1251.h"
#include "document/fxtfile.h"
#include "document/fxtlines.h"
#include "encoding/lookalikes.h"
#include "encoding/gxt2rus.h"
#include "tools/fxtconv/fxtrows.h"
#include "tools/fxtconv/textrules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <optional>

namespace quillet::fxtconv {

namespace {

constexpr std::string_view kEscapeMark = "#\\";

// The UTF-8 bytes of each Windows-1251 byte.
struct Utf8Char
{
    char bytes[3];
    unsigned char size;
};

const std::array<Utf8Char, 256> &utf8Table()
{
    static const std::array<Utf8Char, 256> table = [] {
        std::array<Utf8Char, 256> t {};
        for (int b = 0; b < 256; ++b) {
            std::string s;
            char c = static_cast<char>(b);
            encoding::AppendCp1251AsUtf8(s, std::string_view(&c, 1));
            t[b].size = static_cast<unsigned char>(s.size());
            std::memcpy(t[b].bytes, s.data(), s.size());
        }
        return t;
    }();
    return table;
}

// Output that grows by doubling, its bytes the first size() of its room.
class Output
{
public:
    explicit Output(size_t expected) { m_bytes.resize(expected); }

    // Returns room for n more bytes; done() says how many were used.
    char *room(size_t n)
    {
        if (m_used + n > m_bytes.size())
            m_bytes.resize(std::max(2 * m_bytes.size(), m_used + n));
        return m_bytes.data() + m_used;
    }
    void done(const char *end) { m_used = static_cast<size_t>(end - m_bytes.data()); }
    void push(char c) { *room(1) = c, ++m_used; }
    void append(std::string_view s)
    {
        std::memcpy(room(s.size()), s.data(), s.size());
        m_used += s.size();
    }
    void clear() { m_used = 0; }
    size_t size() const { return m_used; }
    std::string_view view() const { return {m_bytes.data(), m_used}; }

private:
    std::string m_bytes;
    size_t m_used = 0;
};

void appendUtf8(Output &out, std::string_view cp1251, const std::array<Utf8Char, 256> &table)
{
    char *p = out.room(cp1251.size() * 3);
    for (char c : cp1251) {
        const Utf8Char &u = table[static_cast<unsigned char>(c)];
        std::memcpy(p, u.bytes, 3);
        p += u.size;
    }
    out.done(p);
}

// Returns whether the line rules would not read the row back unchanged.
bool needsEscape(std::string_view name, std::string_view text)
{
    if (std::memchr(text.data(), '\0', text.size()) || document::IsFxtBlank(text.back()))
        return true;
    if (!name.empty())
        return false;
    return document::IsFxtBlank(text.front()) || document::IsFxtComment(text)
           || std::memchr(text.data(), ' ', text.size());
}

void appendEscaped(Output &out, std::string_view bytes, bool isText,
                   const std::array<Utf8Char, 256> &table)
{
    // Spaces at the end of the text would be stripped from the line.
    size_t keepSpacesUntil = bytes.size();
    while (isText && keepSpacesUntil > 0 && bytes[keepSpacesUntil - 1] == ' ')
        --keepSpacesUntil;
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char u = static_cast<unsigned char>(bytes[i]);
        if (u == '\\') {
            out.append("\\\\");
        } else if (u < 0x20 || u == 0x7F || (u == ' ' && (!isText || i >= keepSpacesUntil))) {
            out.append("\\x");
            out.push(hex[u >> 4]);
            out.push(hex[u & 15]);
        } else {
            const Utf8Char &c = table[u];
            out.append(std::string_view(c.bytes, c.size));
        }
    }
}

// Appends the escaped bytes unescaped to out. Reports each bad escape at
// its column (column of bytes[0] is firstColumn), and records the column of
// each byte written in columns when given. Returns whether all were good.
bool appendUnescaped(std::string &out, std::string_view bytes, int line, int firstColumn,
                     std::vector<LineMessage> &errors, std::vector<int> *columns)
{
    bool good = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        int column = firstColumn + static_cast<int>(i);
        if (columns)
            columns->push_back(column);
        if (bytes[i] != '\\') {
            out.push_back(bytes[i]);
            continue;
        }
        if (i + 1 < bytes.size() && bytes[i + 1] == '\\') {
            out.push_back('\\');
            ++i;
        } else if (i + 1 < bytes.size() && bytes[i + 1] == 'x') {
            int high = i + 2 < bytes.size() ? encoding::HexDigitValue(bytes[i + 2]) : -1;
            int low = i + 3 < bytes.size() ? encoding::HexDigitValue(bytes[i + 3]) : -1;
            if (high < 0 || low < 0) {
                errors.push_back({line, column, "\"\\x\" needs two hexadecimal digits"});
                good = false;
                i += 1;
                continue;
            }
            out.push_back(static_cast<char>(high * 16 + low));
            i += 3;
        } else {
            errors.push_back({line, column, "unknown escape in an escaped row; a backslash is "
                                            "written \"\\\\\" there"});
            good = false;
        }
    }
    return good;
}

// Returns why the FXT line the Save writes for an escaped row would not be
// read back with that row's name (FaultOfNameOnLine), at the column of the
// byte at fault; nothing when it would. Texts need no such check: the map
// writes every text byte as a printable game code or a space.
std::optional<LineMessage> unreadableName(int line, std::string_view name, const std::vector<int> &columns)
{
    size_t at = 0;
    const char *why = nullptr;
    switch (document::FaultOfNameOnLine(name, at)) {
    case document::NameFault::None:
        return std::nullopt;
    case document::NameFault::BeginsBlank:
        why = "a name cannot begin with a space or a control character: the editor drops it from the line";
        break;
    case document::NameFault::BeginsComment:
        why = "a name cannot begin with \"#\", \";\" or \"//\": the editor skips the line as a comment";
        break;
    case document::NameFault::HoldsSpace:
        why = "a name cannot hold a space: the editor ends the name at it";
        break;
    case document::NameFault::HoldsLineBreak:
        why = "a name cannot hold a line break: the editor ends the line at it";
        break;
    case document::NameFault::HoldsNul:
        why = "a name cannot hold U+0000: the editor ends the file at it";
        break;
    }
    return LineMessage {line, columns[at], why};
}

} // namespace

namespace {

// Checks the names of every entry of an FXT file's text (up to its first
// NUL), a few lines ahead of one another so that their places in the index
// come from memory while others are checked. Returns the refusals in line
// order.
std::vector<LineMessage> checkNames(std::string_view text)
{
    std::vector<LineMessage> errors;
    NameRules names;
    names.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    struct Pending
    {
        int line;
        std::string_view name;
        int column;
        uint64_t hash;
    };
    constexpr size_t kAhead = 16;
    Pending batch[kAhead];
    size_t pending = 0;
    auto flush = [&] {
        for (size_t i = 0; i < pending; ++i)
            if (auto refused = names.check(batch[i].line, batch[i].name, batch[i].column, batch[i].hash))
                errors.push_back(std::move(*refused));
        pending = 0;
    };
    document::ForEachPhysicalLine(text, [&](int number, std::string_view raw) {
        const document::FxtEntry e = document::ParseFxtLine(raw);
        if (!e.isEntry || e.name.empty())
            return;
        batch[pending] = {number, e.name, static_cast<int>(e.contentOffset) + 1, names.ahead(e.name)};
        if (++pending == kAhead)
            flush();
    });
    flush();
    return errors;
}

} // namespace

// The text form of the rows, converted a slice of whole lines at a time.
class FxtDecoding::Pieces
{
public:
    Pieces(std::string_view text, const DecodeOptions &options) : m_rest(text), m_out(kSlice + kSlice / 2)
    {
        if (options.cyrillic)
            m_lookAlikes.emplace();
    }

    std::string_view next()
    {
        m_out.clear();
        while (!m_rest.empty() && m_out.size() < kSlice) {
            // A slice ends just after a line feed, where a line ends whatever
            // comes after it.
            const size_t lf = m_rest.size() > kSlice ? m_rest.find('\n', kSlice) : std::string_view::npos;
            const size_t cut = lf == std::string_view::npos ? m_rest.size() : lf + 1;
            convert(m_rest.substr(0, cut));
            m_rest.remove_prefix(cut);
        }
        return m_out.view();
    }

private:
    static constexpr size_t kSlice = size_t(1) << 20;

    void convert(std::string_view lines)
    {
        const auto &utf8 = utf8Table();
        document::ForEachPhysicalLine(lines, [&](int, std::string_view raw) {
            const document::FxtEntry e = document::ParseFxtLine(raw);
            if (!e.isEntry)
                return;
            const std::string_view name = e.name;
            m_display.assign(e.text);
            GXT2Rus::GameToDisplayInPlace(m_display);
            if (m_lookAlikes)
                m_lookAlikes->apply(m_display);
            if (needsEscape(name, m_display)) {
                m_out.append(kEscapeMark);
                appendEscaped(m_out, name, false, utf8);
                m_out.push(' ');
                appendEscaped(m_out, m_display, true, utf8);
            } else {
                if (!name.empty()) {
                    appendUtf8(m_out, name, utf8);
                    m_out.push(' ');
                }
                appendUtf8(m_out, m_display, utf8);
            }
            m_out.push('\n');
        });
    }

    std::string_view m_rest;
    Output m_out;
    std::string m_display;
    std::optional<encoding::CyrillicLookAlikes> m_lookAlikes;
};

FxtDecoding::FxtDecoding(std::string_view fxtBytes, const DecodeOptions &options)
{
    // The text ends at the first NUL, as the editor reads it.
    const std::string_view text = fxtBytes.substr(0, fxtBytes.find('\0'));
    m_errors = checkNames(text);
    if (std::optional<LineMessage> stop = NulStopMessage(fxtBytes))
        m_warnings.push_back(std::move(*stop));
    if (m_errors.empty())
        m_pieces = std::make_unique<Pieces>(text, options);
}

FxtDecoding::~FxtDecoding() = default;

std::string_view FxtDecoding::next()
{
    return m_pieces ? m_pieces->next() : std::string_view();
}

DecodeResult DecodeFxt(std::string_view fxtBytes, const DecodeOptions &options)
{
    DecodeResult result;
    FxtDecoding decoding(fxtBytes, options);
    result.errors = decoding.errors();
    result.warnings = decoding.warnings();
    if (!result.errors.empty())
        return result;
    result.text.reserve(fxtBytes.size() + fxtBytes.size() / 2 + 16);
    for (std::string_view piece = decoding.next(); !piece.empty(); piece = decoding.next())
        result.text += piece;
    return result;
}

namespace {

// Reads the lines of the text form one at a time, as encode reads them.
class TextLineReader
{
public:
    // Reads physical line number (raw, as ForEachPhysicalLine gives it)
    // into row, appending its Windows-1251 bytes to rows: the name, one
    // space, the text (or the text alone). Returns false for a line that
    // gives no row (blank, a comment, or one that cannot be read, whose
    // every problem goes to errors); rows is then as it was.
    bool read(int number, std::string_view raw, std::string &rows, TextRows::Row &row,
              std::vector<LineMessage> &errors);

private:
    std::string m_converted;
    std::vector<int> m_nameColumns;
    std::vector<encoding::Utf8Problem> m_problems;
};

bool TextLineReader::read(int number, std::string_view raw, std::string &rows, TextRows::Row &row,
                          std::vector<LineMessage> &errors)
{
    size_t begin = 0;
    std::string_view line = document::StripFxtLine(raw, begin);
    bool escaped = line.substr(0, kEscapeMark.size()) == kEscapeMark;
    if (line.empty() || (!escaped && document::IsFxtComment(line)))
        return false;
    // The stripped bytes are ASCII, so the line's first character is at
    // this column, and every converted byte is one character.
    const int column = static_cast<int>(begin) + 1;
    // A plain line converts straight into the rows' bytes.
    if (escaped)
        m_converted.clear();
    std::string &into = escaped ? m_converted : rows;
    const size_t start = into.size();
    m_problems.clear();
    if (!Utf8ToCp1251Each(line, into, m_problems)) {
        into.resize(start);
        for (encoding::Utf8Problem &p : m_problems)
            errors.push_back({number, column + p.column - 1, std::move(p.message)});
        return false;
    }
    row = TextRows::Row();
    row.line = number;
    row.at = escaped ? rows.size() : start;
    row.nameColumn = column;
    if (escaped) {
        std::string_view body = std::string_view(m_converted).substr(kEscapeMark.size());
        size_t space = body.find(' ');
        if (space == std::string_view::npos) {
            errors.push_back({number, column, "an escaped row needs a space after its "
                                              "name (\"#\\ text\" for a row without one)"});
            return false;
        }
        row.nameColumn = column + static_cast<int>(kEscapeMark.size());
        m_nameColumns.clear();
        bool good = appendUnescaped(rows, body.substr(0, space), number, row.nameColumn, errors, &m_nameColumns);
        row.nameSize = rows.size() - row.at;
        if (row.nameSize > 0)
            rows.push_back(' ');
        row.textColumn = row.nameColumn + static_cast<int>(space) + 1;
        good = appendUnescaped(rows, body.substr(space + 1), number, row.textColumn, errors, &row.textColumns)
               && good;
        if (good) {
            if (auto refused = unreadableName(number, std::string_view(rows).substr(row.at, row.nameSize),
                                              m_nameColumns)) {
                errors.push_back(std::move(*refused));
                good = false;
            }
        }
        if (!good) {
            rows.resize(row.at);
            return false;
        }
    } else {
        std::string_view plain = std::string_view(rows).substr(row.at);
        if (const void *nul = std::memchr(plain.data(), '\0', plain.size())) {
            int offset = static_cast<int>(static_cast<const char *>(nul) - plain.data());
            errors.push_back({number, column + offset, "U+0000 cannot stand in a line; "
                                                       "an escaped row writes it \"\\x00\""});
            rows.resize(row.at);
            return false;
        }
        size_t space = plain.find(' ');
        row.nameSize = space == std::string::npos ? 0 : space;
        row.textColumn = column + static_cast<int>(row.nameSize ? row.nameSize + 1 : 0);
    }
    size_t textAt = row.at + (row.nameSize ? row.nameSize + 1 : 0);
    row.textSize = rows.size() - textAt;
    return true;
}

std::string_view withoutByteOrderMark(std::string_view utf8Bytes)
{
    if (utf8Bytes.substr(0, 3) == "\xEF\xBB\xBF")
        utf8Bytes.remove_prefix(3);
    return utf8Bytes;
}

size_t lineCount(std::string_view bytes)
{
    return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
}

} // namespace

TextRows ReadTextRows(std::string_view utf8Bytes)
{
    TextRows result;
    utf8Bytes = withoutByteOrderMark(utf8Bytes);
    // Every row's Windows-1251 bytes, laid out as the table keeps a file's:
    // the name, one space, the text (or the text alone).
    result.bytes.reserve(utf8Bytes.size());
    result.rows.reserve(lineCount(utf8Bytes));
    TextLineReader reader;
    TextRows::Row row;
    // Lines as the FXT reader splits them, but a NUL is reported, not the
    // end of the text.
    document::ForEachPhysicalLine(utf8Bytes, [&](int number, std::string_view raw) {
        if (reader.read(number, raw, result.bytes, row, result.errors))
            result.rows.push_back(std::move(row));
    });
    return result;
}

// The FXT file of a checked text, converted again a slice of whole lines at
// a time.
class TextEncoding::Pieces
{
public:
    explicit Pieces(std::string_view text) : m_rest(text) { m_out.reserve(kSlice + kSlice / 2); }

    std::string_view next()
    {
        m_out.clear();
        if (!m_headerDone) {
            m_out += document::FxtFileHeader();
            m_headerDone = true;
        }
        while (!m_rest.empty() && m_out.size() < kSlice) {
            // A slice ends just after a line feed, where a line ends whatever
            // comes after it.
            const size_t lf = m_rest.size() > kSlice ? m_rest.find('\n', kSlice) : std::string_view::npos;
            const size_t cut = lf == std::string_view::npos ? m_rest.size() : lf + 1;
            convert(m_rest.substr(0, cut));
            m_rest.remove_prefix(cut);
        }
        return m_out;
    }

private:
    static constexpr size_t kSlice = size_t(1) << 20;

    void convert(std::string_view lines)
    {
        TextRows::Row row;
        document::ForEachPhysicalLine(lines, [&](int, std::string_view raw) {
            m_row.clear();
            if (!m_reader.read(0, raw, m_row, row, m_noErrors))
                return;
            const std::string_view name(m_row.data(), row.nameSize);
            const std::string_view text = row.text(m_row);
            if (!document::IsWrittenEntry(name, text))
                return;
            const size_t at = m_out.size();
            m_out.resize(at + document::FxtLineSize(name, text));
            document::FormFxtLine(name, text, m_out.data() + at);
        });
    }

    std::string_view m_rest;
    bool m_headerDone = false;
    std::string m_out;
    std::string m_row;
    TextLineReader m_reader;
    std::vector<LineMessage> m_noErrors; // a checked text has none
};

TextEncoding::TextEncoding(std::string_view utf8Bytes)
{
    const std::string_view text = withoutByteOrderMark(utf8Bytes);
    // Every line is read and every name checked in line order, so the
    // errors come in line order; no row is kept. Names are checked a few
    // rows behind the reading, so that their places in the index come from
    // memory meanwhile.
    NameRules names;
    names.reserve(lineCount(text));
    TextLineReader reader;
    TextRows::Row row;
    struct Pending
    {
        int line;
        size_t at, size;
        int column;
        uint64_t hash;
    };
    constexpr size_t kAhead = 16;
    Pending batch[kAhead];
    size_t pending = 0;
    std::string pendingNames;
    std::vector<LineMessage> lineErrors;
    auto flush = [&] {
        for (size_t i = 0; i < pending; ++i) {
            const Pending &p = batch[i];
            if (auto refused = names.check(p.line, std::string_view(pendingNames).substr(p.at, p.size), p.column,
                                           p.hash))
                m_errors.push_back(std::move(*refused));
        }
        pending = 0;
        pendingNames.clear();
    };
    document::ForEachPhysicalLine(text, [&](int number, std::string_view raw) {
        if (!reader.read(number, raw, pendingNames, row, lineErrors)) {
            if (!lineErrors.empty()) {
                flush(); // the errors of the lines before this one come first
                m_errors.insert(m_errors.end(), std::make_move_iterator(lineErrors.begin()),
                                std::make_move_iterator(lineErrors.end()));
                lineErrors.clear();
            }
            return;
        }
        const uint64_t hash = names.ahead(std::string_view(pendingNames).substr(row.at, row.nameSize));
        pendingNames.resize(row.at + row.nameSize); // the name is all the check needs
        batch[pending++] = {row.line, row.at, row.nameSize, row.nameColumn, hash};
        if (pending == kAhead)
            flush();
    });
    flush();
    if (m_errors.empty())
        m_pieces = std::make_unique<Pieces>(text);
}

TextEncoding::~TextEncoding() = default;

std::string_view TextEncoding::next()
{
    return m_pieces ? m_pieces->next() : std::string_view();
}

EncodeResult EncodeText(std::string_view utf8Bytes)
{
    EncodeResult result;
    TextEncoding encoding(utf8Bytes);
    result.errors = encoding.errors();
    if (!result.errors.empty())
        return result;
    for (std::string_view piece = encoding.next(); !piece.empty(); piece = encoding.next())
        result.fxt += piece;
    return result;
}

} // namespace quillet::fxtconv
