// po import: a PO catalogue's translations as the FXT file the editor saves.
// The phases, in order: the original read, the catalogue read (in parts side
// by side when big), its charset checked, its messages taken as entries with
// their lines, their names taken as the editor's table would, the entries
// to write planned, their texts checked and laid out, and the file formed.

#include "encoding/hexdigits.h"
#include "tools/fxtconv/pocatalog.h"

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "document/fxtlines.h"
#include "document/statefile.h"
#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "files/bytebuffer.h"
#include "tools/fxtconv/fxtrows.h"
#include "tools/fxtconv/poadapter.h"
#include "tools/fxtconv/postates.h"
#include "tools/fxtconv/processpool.h"
#include "tools/fxtconv/textrules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace quillet::fxtconv {

namespace {

// The lines where each message's keywords start, for messages: libgettextpo
// gives no positions. Only the active messages (the header included) are
// listed, in file order, as the library returns them. holdsNul lists, in
// order, the keyword lines whose strings hold a NUL, where the library's
// strings end.
struct KeywordLines
{
    std::vector<int> msgctxt, msgid, msgstr;
    std::vector<int> holdsNul;

    bool nulAt(int line) const { return std::binary_search(holdsNul.begin(), holdsNul.end(), line); }
};

// Returns whether the quoted strings on line hold a NUL: a NUL byte, or an
// escape that gives one ("\0", "\000", "\x00"; the catalogue's reader keeps
// the low byte of a longer one).
bool stringsHoldNul(std::string_view line)
{
    // Most lines hold no escape and no NUL byte at all.
    if (std::memchr(line.data(), '\\', line.size()) == nullptr && std::memchr(line.data(), '\0', line.size()) == nullptr)
        return false;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            inString = !inString;
            continue;
        }
        if (!inString || (c != '\\' && c != '\0'))
            continue;
        if (c == '\0')
            return true;
        if (i + 1 == line.size())
            continue;
        unsigned value = 1;
        if (line[i + 1] >= '0' && line[i + 1] <= '7') {
            value = 0;
            for (int digits = 0; digits < 3 && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '7'; ++digits)
                value = value * 8 + static_cast<unsigned>(line[++i] - '0');
        } else if (line[i + 1] == 'x' && i + 2 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 2]))) {
            ++i;
            value = 0;
            while (i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1])))
                value = (value * 16 + static_cast<unsigned>(encoding::HexDigitValue(line[++i]))) & 0xFF;
        } else {
            ++i; // an escaped character ("\"", "\\", "\n" ...)
        }
        if ((value & 0xFF) == 0)
            return true;
    }
    return false;
}

bool startsWithKeyword(std::string_view line, std::string_view keyword)
{
    if (line.substr(0, keyword.size()) != keyword)
        return false;
    if (line.size() == keyword.size())
        return true;
    char next = line[keyword.size()];
    return next == ' ' || next == '\t' || next == '"';
}

KeywordLines scanKeywords(std::string_view po)
{
    KeywordLines k;
    int number = 0;
    int keyword = 0; // the line of the keyword whose strings go on, or 0
    size_t start = 0;
    while (start < po.size()) {
        size_t end = po.find('\n', start);
        if (end == std::string_view::npos)
            end = po.size();
        std::string_view line = po.substr(start, end - start);
        ++number;
        const size_t first = line.find_first_not_of(" \t");
        if (!line.empty() && line[0] == 'm') {
            keyword = number;
            if (startsWithKeyword(line, "msgctxt"))
                k.msgctxt.push_back(number);
            else if (startsWithKeyword(line, "msgid"))
                k.msgid.push_back(number);
            else if (startsWithKeyword(line, "msgstr") || line.substr(0, 9) == "msgstr[0]")
                k.msgstr.push_back(number);
        } else if (first == std::string_view::npos || line[first] != '"') {
            keyword = 0; // a blank line or a comment ends the strings
        }
        if (keyword != 0 && (k.holdsNul.empty() || k.holdsNul.back() != keyword) && stringsHoldNul(line))
            k.holdsNul.push_back(keyword);
        start = end + 1;
    }
    return k;
}

// Returns the number of characters of the UTF-8 text.
int characters(std::string_view utf8)
{
    return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A message of the catalogue that names an entry.
struct PoEntry
{
    std::string name, msgid, msgstr; // UTF-8
    bool translated = false;
    bool fuzzy = false;
    bool hasPrevious = false;
    std::string previousId, comments; // UTF-8
    int nameLine = 0, idLine = 0, strLine = 0;
};

// The entries' names as the editor's table would take them.
struct TakenNames
{
    std::vector<std::string> names; // Windows-1251, for each entry
    std::vector<bool> taken;        // whether each entry's name was taken
    NameRules rules;
    std::vector<size_t> entryOf; // the entry of each name rules took
};

// An entry to write: its name and where its text comes from.
struct Planned
{
    std::string name;
    const PoEntry *entry = nullptr;       // text from the catalogue
    const FxtRow *fromOriginal = nullptr; // or from the original
    const PoEntry *stateOf = nullptr;     // the message that gives its state, if any
};

// The rows' bytes laid out as the table keeps a file's: name, one space,
// text.
struct LaidOutRows
{
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> rowAt; // start, name size
};

void putString(std::string &out, const std::string &s)
{
    uint32_t size = static_cast<uint32_t>(s.size());
    out.append(reinterpret_cast<const char *>(&size), sizeof size);
    out += s;
}

bool getString(std::string_view &in, std::string &s)
{
    uint32_t size;
    if (in.size() < sizeof size)
        return false;
    std::memcpy(&size, in.data(), sizeof size);
    in.remove_prefix(sizeof size);
    if (in.size() < size)
        return false;
    s.assign(in.substr(0, size));
    in.remove_prefix(size);
    return true;
}

// Reads a big catalogue in parts side by side. It is cut only where a blank
// line is followed by a comment or a keyword, where one message ends and
// the next begins; every part after the first gets a UTF-8 header of its
// own. Returns false when the file is not cut, or when the library refuses
// or warns about any part (the caller then reads it whole, for errors and
// warnings with their lines).
bool readInProcesses(std::string_view po, int count, std::vector<PoMessage> &messages)
{
    if (po.find('\r') != std::string_view::npos)
        return false;
    std::vector<size_t> cuts {0};
    for (int k = 1; k < count; ++k) {
        size_t at = std::max(cuts.back(), po.size() * static_cast<size_t>(k) / static_cast<size_t>(count));
        while ((at = po.find("\n\n", at)) != std::string_view::npos) {
            at += 2;
            if (at < po.size() && (po[at] == '#' || po[at] == 'm'))
                break;
        }
        if (at == std::string_view::npos || at >= po.size())
            break;
        cuts.push_back(at);
    }
    cuts.push_back(po.size());
    const int parts = static_cast<int>(cuts.size()) - 1;
    if (parts < 2)
        return false;
    static const std::string_view header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    auto work = [&](int part, std::string &out) {
        std::string bytes;
        if (part > 0)
            bytes = header;
        const size_t from = cuts[static_cast<size_t>(part)];
        bytes += po.substr(from, cuts[static_cast<size_t>(part) + 1] - from);
        PoResult result;
        std::vector<PoMessage> read;
        // A part's warnings would name the part's lines: the whole file is
        // read again instead, so they name the catalogue's.
        if (!ReadPoMessages(bytes, "part", result, read) || !result.warnings.empty())
            return false;
        for (size_t i = part > 0 ? 1 : 0; i < read.size(); ++i) {
            const PoMessage &m = read[i];
            out.push_back(static_cast<char>(m.hasContext | m.plural << 1 | m.obsolete << 2 | m.fuzzy << 3
                                            | m.hasPrevious << 4));
            putString(out, m.context);
            putString(out, m.id);
            putString(out, m.str);
            putString(out, m.comments);
            putString(out, m.previousId);
        }
        return true;
    };
    std::vector<std::string> results;
    if (!RunInProcesses(parts, work, results))
        return false;
    for (const std::string &r : results) {
        std::string_view in = r;
        while (!in.empty()) {
            PoMessage m;
            unsigned flags = static_cast<unsigned char>(in[0]);
            in.remove_prefix(1);
            if (!getString(in, m.context) || !getString(in, m.id) || !getString(in, m.str)
                || !getString(in, m.comments) || !getString(in, m.previousId))
                return false;
            m.hasContext = flags & 1;
            m.plural = flags & 2;
            m.obsolete = flags & 4;
            m.fuzzy = flags & 8;
            m.hasPrevious = flags & 16;
            messages.push_back(std::move(m));
        }
    }
    return true;
}

// Reads the catalogue's messages, in parts side by side when it is big.
// Returns false, with the errors in result, when it cannot be read.
bool readCatalogue(const PoImportInput &input, PoResult &result, std::vector<PoMessage> &messages)
{
    int processes = input.processes > 0 ? input.processes : AutomaticProcesses(input.po.size() / 200);
    if (processes > 1 && readInProcesses(input.po, processes, messages))
        return true;
    messages.clear();
    return ReadPoMessages(input.po, input.poName, result, messages);
}

// Returns the messages that name entries, each with the lines of its
// keywords; a message with plural forms or without msgctxt is an error.
// obsolete receives the number of obsolete messages.
std::vector<PoEntry> entriesOf(std::vector<PoMessage> &messages, const PoImportInput &input, PoResult &result,
                               int &obsolete)
{
    const KeywordLines lines = scanKeywords(input.po);
    std::vector<PoEntry> entries;
    obsolete = 0;
    size_t index = 0; // among the active messages, the header included
    size_t ctxt = 0;  // next msgctxt line to assign
    for (PoMessage &m : messages) {
        if (m.obsolete) {
            ++obsolete;
            continue;
        }
        size_t k = index++;
        int idLine = k < lines.msgid.size() ? lines.msgid[k] : 0;
        int strLine = k < lines.msgstr.size() ? lines.msgstr[k] : 0;
        int previousId = k > 0 && k - 1 < lines.msgid.size() ? lines.msgid[k - 1] : 0;
        int nameLine = idLine;
        while (ctxt < lines.msgctxt.size() && lines.msgctxt[ctxt] < idLine) {
            if (lines.msgctxt[ctxt] > previousId)
                nameLine = lines.msgctxt[ctxt];
            ++ctxt;
        }
        if (m.isHeader())
            continue;
        if (m.plural) {
            result.addError(input.poName, {idLine, 0, "the message has plural forms, which an FXT "
                                                      "file cannot hold"});
            continue;
        }
        if (!m.hasContext) {
            result.addError(input.poName, {idLine, 0, "the message has no msgctxt, which names "
                                                      "its entry"});
            continue;
        }
        // The library ends a string at a NUL: what follows would be lost.
        const std::pair<int, const std::string *> fields[] = {
            {nameLine, &m.context}, {idLine, &m.id}, {strLine, &m.str}};
        const char *keywords[] = {"msgctxt", "msgid", "msgstr"};
        bool cut = false;
        for (size_t f = 0; f < 3 && !cut; ++f) {
            if (!lines.nulAt(fields[f].first))
                continue;
            result.addError(input.poName, {fields[f].first, characters(*fields[f].second) + 1,
                                           std::string(keywords[f]) + " holds a NUL character, which ends the "
                                               + (f == 0 ? "name" : "text") + " (in \"" + m.context + "\")"});
            cut = true;
        }
        if (cut)
            continue;
        PoEntry e;
        e.name = std::move(m.context);
        e.msgid = std::move(m.id);
        e.msgstr = std::move(m.str);
        e.translated = !e.msgstr.empty(); // a fuzzy one too: it needs review
        e.fuzzy = m.fuzzy;
        e.hasPrevious = m.hasPrevious;
        e.previousId = std::move(m.previousId);
        e.comments = std::move(m.comments);
        e.nameLine = nameLine;
        e.idLine = idLine;
        e.strLine = strLine;
        entries.push_back(std::move(e));
    }
    return entries;
}

// Takes each entry's name as the editor's table would: in Windows-1251,
// one the FXT line carries back, and not a name taken before. What it
// refuses is an error.
TakenNames takeNames(const std::vector<PoEntry> &entries, const std::string &poName, PoResult &result)
{
    TakenNames t;
    t.names.resize(entries.size());
    t.taken.assign(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        const PoEntry &e = entries[i];
        std::vector<encoding::Utf8Problem> problems;
        Utf8ToCp1251Each(e.name, t.names[i], problems);
        for (encoding::Utf8Problem &p : problems)
            result.addError(poName, {e.nameLine, 0, "msgctxt \"" + e.name + "\": " + p.message});
        if (!problems.empty())
            continue;
        if (t.names[i].empty() || !document::LineGivesNameBack(t.names[i])) {
            result.addError(poName, {e.nameLine, 0, "msgctxt \"" + e.name + "\" cannot be the name "
                                     "of an FXT entry (it is empty, begins in white space, "
                                     "begins a comment, or holds a space or a line break)"});
            continue;
        }
        if (auto refused = t.rules.check(e.nameLine, t.names[i], 0)) {
            refused->column = 0;
            result.addError(poName, std::move(*refused));
            continue;
        }
        t.taken[i] = true;
        t.entryOf.push_back(i);
    }
    return t;
}

// Returns the entries to write, in order: with an original, its named
// entries, each from the catalogue when translated there, else from the
// original (or left out with skipUntranslated), and a warning for each
// catalogue name the original lacks; without one, the catalogue's.
std::vector<Planned> plan(const std::vector<PoEntry> &entries, const TakenNames &names, const FxtRows *original,
                          const PoImportInput &input, PoResult &result)
{
    std::vector<Planned> planned;
    if (!original) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (names.taken[i] && (entries[i].translated || !input.skipUntranslated))
                planned.push_back({names.names[i], &entries[i], nullptr, &entries[i]});
        return planned;
    }
    std::vector<bool> used(entries.size(), false);
    for (const FxtRow &row : original->rows) {
        if (row.name.empty())
            continue;
        std::optional<size_t> taken = names.rules.find(row.name);
        const size_t i = taken ? names.entryOf[*taken] : 0;
        const PoEntry *e = taken ? &entries[i] : nullptr;
        if (e)
            used[i] = true;
        if (e && e->translated)
            planned.push_back({names.names[i], e, nullptr, e});
        else if (!input.skipUntranslated)
            planned.push_back({e ? names.names[i] : row.name, nullptr, &row, e});
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (!used[i] && names.taken[i])
            result.warnings.push_back({input.poName, {entries[i].nameLine, 0, "\"" + entries[i].name
                                                      + "\" is not in " + input.originalName
                                                      + "; it is not written"}});
    return planned;
}

// Checks every character of the planned texts against Windows-1251 and the
// font map, and lays the rows out while nothing is wrong.
LaidOutRows layOut(const std::vector<Planned> &planned, const PoImportInput &input, PoResult &result)
{
    WritableChars writable;
    LaidOutRows rows;
    rows.rowAt.reserve(planned.size());
    std::string text;
    for (const Planned &p : planned) {
        text.clear();
        std::string file = input.poName;
        int line = 0;
        if (p.fromOriginal) {
            text = p.fromOriginal->text;
            file = input.originalName;
            line = p.fromOriginal->line;
        } else {
            const std::string &from = p.entry->translated ? p.entry->msgstr : p.entry->msgid;
            line = p.entry->translated ? p.entry->strLine : p.entry->idLine;
            std::vector<encoding::Utf8Problem> problems;
            Utf8ToCp1251Each(from, text, problems);
            for (encoding::Utf8Problem &problem : problems)
                result.addError(input.poName,
                                {line, problem.column, problem.message + " (in \"" + p.entry->name + "\")"});
        }
        int base = p.fromOriginal ? p.fromOriginal->textColumn : 1;
        std::string where = p.fromOriginal ? "" : " (in \"" + p.entry->name + "\")";
        bool allWritable = true;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!writable(text[i])) {
                result.addError(file, {line, base + static_cast<int>(i), UnwritableMessage(text[i]) + where});
                allWritable = false;
            }
        }
        // The reader strips the end of every line: a text ending in what
        // it strips would not read back as itself.
        if (!p.fromOriginal && allWritable) {
            size_t kept = text.size();
            for (char game; kept > 0; --kept) {
                game = text[kept - 1];
                GXT2Rus::DisplayToGameInPlace(&game, 1);
                if (!document::IsFxtBlank(game))
                    break;
            }
            if (kept < text.size())
                result.addError(file, {line, base + static_cast<int>(kept),
                                       std::string(p.entry->translated ? "msgstr" : "msgid")
                                           + " ends in white space, which an FXT line does not keep (the "
                                             "reader strips it)" + where});
        }
        if (result.errors.empty() && !p.name.empty()) {
            rows.rowAt.push_back({rows.bytes.size(), p.name.size()});
            rows.bytes += p.name;
            rows.bytes.push_back(' ');
            rows.bytes += text;
        }
    }
    return rows;
}

// Returns the states the planned messages give their rows.
document::RowStates statesOf(const std::vector<Planned> &planned)
{
    document::RowStates states;
    std::string source;
    for (const Planned &p : planned) {
        if (!p.stateOf)
            continue;
        const PoEntry &e = *p.stateOf;
        const MessageState said = StateOfMessage(e.msgid, e.msgstr, e.fuzzy, e.hasPrevious, e.comments);
        document::RowState state;
        state.marks = said.marks;
        state.note = said.note;
        source.clear();
        const std::string &from = said.source == MessageState::Source::Previous ? e.previousId : e.msgid;
        // A source text Windows-1251 cannot hold is not remembered: it was
        // never a text of an FXT file. The one kept is as the editor reads
        // it from the source's game codes (a look-alike letter as the map
        // shows it), so it compares with the source text.
        if (said.source != MessageState::Source::None && encoding::Utf8ToCp1251(from, source, nullptr)) {
            GXT2Rus::DisplayToGameInPlace(source);
            GXT2Rus::GameToDisplayInPlace(source);
            state.source = source;
        }
        states.set(p.name, state);
    }
    return states;
}

// Returns the FXT file the editor's Save writes for the rows, which the
// table takes whole, and puts the state file of states for it into
// stateBytes; empty, with the refusal in result, should it refuse.
std::string fxtFileOf(const LaidOutRows &rows, const document::RowStates &states, const std::string &poName,
                      PoResult &result)
{
    document::DocumentTable table;
    files::ByteBuffer bytes(rows.bytes.size());
    if (!rows.bytes.empty())
        std::memcpy(bytes.data(), rows.bytes.data(), rows.bytes.size());
    table.adoptBytes(std::move(bytes));
    const char *base = table.adoptedBytes();
    for (size_t i = 0; i < rows.rowAt.size(); ++i) {
        size_t end = i + 1 < rows.rowAt.size() ? rows.rowAt[i + 1].first : rows.bytes.size();
        auto [at, nameSize] = rows.rowAt[i];
        table.stageRow({base + at, nameSize}, {base + at + nameSize + 1, end - at - nameSize - 1});
    }
    try {
        table.commitStagedRows(); // the names were checked before
    } catch (const document::NameRefused &e) {
        result.addError(poName, {0, 0, e.what()});
        return {};
    }
    if (document::HasStateFileContents(states))
        result.stateBytes = document::StateFileBytes(states, table);
    return document::FxtFileBytes(table);
}

} // namespace

PoResult ImportPo(const PoImportInput &input)
{
    PoResult result;
    FxtRows original;
    if (input.original) {
        original = ReadFxtRows(*input.original);
        for (LineMessage &m : original.errors)
            result.addError(input.originalName, std::move(m));
        if (!result.errors.empty())
            return result;
    }

    std::vector<PoMessage> messages;
    if (!readCatalogue(input, result, messages))
        return result;
    const PoMessage *header = !messages.empty() && messages.front().isHeader() ? &messages.front() : nullptr;
    if (!IsUtf8Header(header ? header->str.c_str() : nullptr)) {
        result.addError(input.poName, {0, 0, "the catalogue is not in UTF-8; save it as UTF-8"});
        return result;
    }

    int obsolete = 0;
    const std::vector<PoEntry> entries = entriesOf(messages, input, result, obsolete);
    const TakenNames names = takeNames(entries, input.poName, result);
    const std::vector<Planned> planned = plan(entries, names, input.original ? &original : nullptr, input, result);
    const LaidOutRows rows = layOut(planned, input, result);
    std::string fxt;
    if (result.errors.empty())
        fxt = fxtFileOf(rows, statesOf(planned), input.poName, result);
    if (obsolete > 0)
        result.warnings.push_back({input.poName, {0, 0, std::to_string(obsolete) + " obsolete message"
                                                  + (obsolete == 1 ? " is" : "s are")
                                                  + " not written (entries that were not in the original)"}});
    if (result.errors.empty())
        result.bytes = std::move(fxt);
    else
        result.stateBytes.clear();
    return result;
}

} // namespace quillet::fxtconv
