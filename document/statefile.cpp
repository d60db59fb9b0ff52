/*
 * Turns row states into a line-based text file kept beside the document, and reads that file back.
 * Saving builds the bytes in memory, one block per name with the document's rows first, and then
 * writes them, or removes the file when there is nothing to keep. Loading splits the bytes into
 * lines and feeds them to a block reader, which gathers the fields of one name and stores them
 * when the next block or the end comes. Texts are escaped so that each fits on one line, and lines
 * that cannot be understood are carried along and written back.
 */
#include "document/statefile.h"

#include "encoding/cp1251.h"
#include "encoding/hexdigits.h"
#include "files/textfile.h"

#include <array>
#include <cstring>
#include <vector>

namespace quillet::document {

namespace {

// The leading # makes ReadStateBytes skip this line as a comment, so the format number is not
// checked on reading.
constexpr std::string_view kHeader = "# Quillet (Rus) row states, format 1\n";
constexpr std::string_view kNeedsReview = "needs-review";
constexpr std::string_view kReviewed = "reviewed";
constexpr std::string_view kSource = "source";
constexpr std::string_view kNote = "note";

// How each Windows-1251 byte is written in a text of the file: as itself,
// as its UTF-8 form, or escaped.
struct ByteForms
{
    std::array<std::string, 256> form;

    ByteForms()
    {
        const char hex[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            std::string utf8 = encoding::Cp1251ToUtf8(std::string_view(&c, 1));
            std::string back;
            // A byte is written as its UTF-8 form only if converting that form back yields the
            // same byte; otherwise it is escaped as hex, so that reading restores it exactly.
            const bool givesBack = encoding::Utf8ToCp1251(utf8, back, nullptr) && back == std::string(1, c);
            if (c == '\\')
                form[b] = "\\\\";
            else if (c == '\n')
                form[b] = "\\n";
            else if (c == '\r')
                form[b] = "\\r";
            else if (c == '\t')
                form[b] = "\\t";
            else if (b < 0x20 || b == 0x7F || !givesBack)
                form[b] = std::string("\\x") + hex[b >> 4] + hex[b & 15];
            else
                form[b] = std::move(utf8);
        }
    }
};

const ByteForms &byteForms()
{
    static const ByteForms forms;
    return forms;
}

// How a text is kept: Windows-1251 bytes (names, source texts) or UTF-8
// (notes).
enum class Kept { Cp1251, Utf8 };

// Appends text as the file writes it.
void appendText(std::string &out, std::string_view text, Kept kept = Kept::Cp1251)
{
    const ByteForms &forms = byteForms();
    size_t end = text.size();
    // Only the spaces at the very end are escaped: "a b " is written as "a b\x20".
    while (end > 0 && text[end - 1] == ' ')
        --end; // an editor of the file may strip them
    for (size_t i = 0; i < end; ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // In a note, bytes from 0x80 up are already parts of UTF-8 characters and go out
        // unchanged; the table would take each for a Windows-1251 character and encode it a second
        // time.
        if ((b >= 0x20 && b < 0x7F && b != '\\') || (b >= 0x80 && kept == Kept::Utf8))
            out.push_back(static_cast<char>(b));
        else
            out += forms.form[b];
    }
    for (size_t i = end; i < text.size(); ++i)
        out += "\\x20";
}

// Appends the bytes of text as the file writes it to out, kept as kept.
// Returns false (out then incomplete) for a bad escape, malformed UTF-8, or
// a character that Windows-1251 cannot hold.
bool readText(std::string_view text, std::string &out, Kept kept = Kept::Cp1251)
{
    // The caller's out may already hold text, so the UTF-8 check at the end looks only at what was
    // appended from here.
    const size_t start = out.size();
    size_t from = 0;
    for (;;) {
        const size_t slash = text.find('\\', from);
        const std::string_view plain = text.substr(from, slash == std::string_view::npos ? slash : slash - from);
        if (kept == Kept::Utf8)
            out.append(plain);
        else if (!encoding::Utf8ToCp1251(plain, out, nullptr))
            return false;
        // UTF-8 is checked once the whole text is joined, because hex escapes may supply single
        // bytes of one character: \xD0\x96 is valid only as a pair.
        if (slash == std::string_view::npos)
            return kept == Kept::Cp1251 || encoding::IsUtf8(std::string_view(out).substr(start));
        if (slash + 1 >= text.size())
            return false;
        switch (text[slash + 1]) {
        case '\\':
            out.push_back('\\');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'x': {
            // Both digits must lie within the text, so "\x4" at its end is refused. For \x20 the
            // digits 2 and 0 give 2 * 16 + 0 = 32, a space.
            const int high = slash + 3 < text.size() ? encoding::HexDigitValue(text[slash + 2]) : -1;
            const int low = high >= 0 ? encoding::HexDigitValue(text[slash + 3]) : -1;
            if (low < 0)
                return false;
            out.push_back(static_cast<char>(high * 16 + low));
            from = slash + 4;
            // Goes on with the loop past all four characters of the escape, skipping the step of
            // two below that suits the one-letter escapes.
            continue;
        }
        default:
            return false;
        }
        from = slash + 2;
    }
}

// Returns whether line is the field key, alone or followed by a space and
// its value (put into value).
bool isField(std::string_view line, std::string_view key, std::string_view &value)
{
    if (line.substr(0, key.size()) != key)
        return false;
    if (line.size() == key.size()) {
        value = {};
        return true;
    }
    // The key must end here, so "sources" is not the field "source". Just one space is dropped,
    // and any further ones belong to the value.
    if (line[key.size()] != ' ')
        return false;
    value = line.substr(key.size() + 1);
    return true;
}

void appendLine(std::string &out, std::string_view line)
{
    out.append(line);
    out.push_back('\n');
}

void appendBlock(std::string &out, std::string_view name, const RowStateView &state)
{
    out += "\n[";
    appendText(out, name);
    out += "]\n";
    if (state.marks & NeedsReview)
        appendLine(out, kNeedsReview);
    if (state.marks & Reviewed)
        appendLine(out, kReviewed);
    if (state.source) {
        out += kSource;
        // An empty source is written as the bare key, which isField reads back as a present, empty
        // value; without the line it would come back as no source at all.
        if (!state.source->empty()) {
            out.push_back(' ');
            appendText(out, *state.source);
        }
        out.push_back('\n');
    }
    if (!state.note.empty()) {
        out += kNote;
        out.push_back(' ');
        appendText(out, state.note, Kept::Utf8);
        out.push_back('\n');
    }
    // The unknown fields already end in line breaks, as keepUnknown adds one to each.
    out += state.unknown;
}

// The block being read.
class BlockReader
{
public:
    explicit BlockReader(RowStates &states) : m_states(states) {}

    // A "[NAME]" line: the block before it ends.
    void startBlock(std::string_view line)
    {
        // The previous block is stored first, since the name and state members are reused for the
        // new one and its state may be needed below when a name is repeated.
        finish();
        m_name.clear();
        // The brackets are cut off before decoding. A name that is empty or does not decode leaves
        // the reader outside any block, so its fields become stray lines too.
        m_inBlock = line.size() >= 2 && readText(line.substr(1, line.size() - 2), m_name) && !m_name.empty();
        if (!m_inBlock) {
            keepStray(line); // its fields follow it there
            return;
        }
        m_state.marks = 0;
        m_state.note.clear();
        m_state.source.reset();
        m_state.unknown.clear();
        if (m_states.entryOf(m_name) >= 0) // a name given twice: the later fields add to the earlier ones
            m_state = m_states.state(m_name).owned();
    }

    void field(std::string_view line)
    {
        if (!m_inBlock) {
            keepStray(line);
            return;
        }
        std::string_view value;
        if (line == kNeedsReview) {
            // Either order of the two lines ends the same: after "reviewed" the marks go from 2 to
            // (2 | 1) & ~2 = 1, and after "needs-review" a later "reviewed" is ignored.
            m_state.marks = static_cast<uint8_t>((m_state.marks | NeedsReview) & ~Reviewed);
        } else if (line == kReviewed) {
            if (!(m_state.marks & NeedsReview)) // a row never has both: needs review wins
                m_state.marks |= Reviewed;
        } else if (isField(line, kSource, value)) {
            m_text.clear();
            // The value is decoded into a scratch string because readText leaves partial output on
            // failure. A bad line then leaves the source as it was and is kept whole among the
            // unknown fields.
            if (readText(value, m_text))
                m_state.source = m_text;
            else
                keepUnknown(line);
        } else if (isField(line, kNote, value)) {
            m_text.clear();
            if (readText(value, m_text, Kept::Utf8))
                m_state.note = m_text;
            else
                keepUnknown(line);
        } else {
            keepUnknown(line);
        }
    }

    void finish()
    {
        if (m_inBlock)
            m_states.set(m_name, m_state);
        m_inBlock = false;
    }

    std::string takeStray() { return std::move(m_stray); }

private:
    void keepUnknown(std::string_view line)
    {
        m_state.unknown.append(line);
        m_state.unknown.push_back('\n');
    }
    void keepStray(std::string_view line)
    {
        m_stray.append(line);
        m_stray.push_back('\n');
    }

    RowStates &m_states;
    bool m_inBlock = false;
    std::string m_name;
    RowState m_state; // kept from block to block, so its strings keep their room
    std::string m_text;
    std::string m_stray;
};

} // namespace

std::string StateFilePath(const std::string &fxtPath)
{
    return fxtPath + kStateFileSuffix;
}

bool HasStateFileContents(const RowStates &states)
{
    // Stray lines alone are reason enough to keep the file, or saving would lose them.
    return !states.isEmpty() || !states.strayLines().empty();
}

std::string StateFileBytes(const RowStates &states, const DocumentTable &table)
{
    std::string out(kHeader);
    // Stray lines go before the first block; after one, the next read would take them for fields
    // of that block's name.
    out += states.strayLines();
    std::vector<bool> written(states.entryCount(), false);
    if (!states.isEmpty()) {
        for (int r = 0; r < table.rowCount(); ++r) {
            const std::string_view name = table.row(r).name;
            if (name.empty())
                continue;
            const int64_t e = states.entryOf(name);
            // entryOf also finds names whose state was emptied, so being live is tested
            // separately.
            if (e < 0 || !states.isLive(static_cast<size_t>(e)))
                continue;
            written[static_cast<size_t>(e)] = true;
            appendBlock(out, states.nameOf(static_cast<size_t>(e)), states.stateOf(static_cast<size_t>(e)));
        }
    }
    // States whose names have no row in the table follow in entry order, so they survive a save.
    for (size_t e = 0; e < states.entryCount(); ++e)
        if (states.isLive(e) && !written[e])
            appendBlock(out, states.nameOf(e), states.stateOf(e));
    return out;
}

void ReadStateBytes(std::string_view bytes, RowStates &states)
{
    states.clear();
    BlockReader reader(states);
    size_t start = 0;
    while (start < bytes.size()) {
        const void *lf = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
        const size_t end = lf ? static_cast<size_t>(static_cast<const char *>(lf) - bytes.data()) : bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // Without a final line break, end is the size of the bytes, so this step ends the loop
        // after the last line.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']')
            reader.startBlock(line);
        else
            reader.field(line);
    }
    // No further block line comes to store the last block, so it is stored here, before the stray
    // lines are taken over.
    reader.finish();
    states.setStrayLines(reader.takeStray());
}

void LoadStateFile(const std::string &fxtPath, RowStates &states, files::IoLimits *limits)
{
    states.clear();
    const std::string path = StateFilePath(fxtPath);
    // A missing file means no states and is not an error; the states were cleared before, so none
    // of another document remain.
    if (files::NothingAt(path))
        return;
    const files::ByteBuffer bytes = files::ReadFileBufferOrThrow(path, limits);
    ReadStateBytes(bytes.view(), states);
}

void WriteStateFile(const std::string &fxtPath, std::string_view bytes, files::IoLimits *limits)
{
    const std::string path = StateFilePath(fxtPath);
    // Empty bytes mean removal. StateFileBytes always returns at least the header, so it is
    // SaveStateFile that passes an empty string when there is nothing to keep.
    if (bytes.empty())
        files::RemoveFile(path);
    else
        files::WriteFileSafely(path, bytes, limits);
}

void SaveStateFile(const std::string &fxtPath, const RowStates &states, const DocumentTable &table,
                   files::IoLimits *limits)
{
    WriteStateFile(fxtPath, HasStateFileContents(states) ? StateFileBytes(states, table) : std::string(), limits);
}

} // namespace quillet::document
