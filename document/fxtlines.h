#pragma once

// The line rules of FXT files, shared by the reader and by tools that need
// line numbers: splitting a file into physical lines, and taking an entry
// from a line.

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

namespace quillet::document {

// Calls visit(number, line) for every physical line of bytes, numbered from
// 1: CR LF, CR and LF each end a line, and a last line without a line end
// counts. A NUL is a byte like any other here, for readers that report it.
template<typename Visit>
void ForEachPhysicalLine(std::string_view bytes, Visit &&visit)
{
    const char *start = bytes.data();
    const char *const end = start + bytes.size();
    int number = 0;
    while (start < end) {
        const char *lf = static_cast<const char *>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
        const char *lineEnd = lf ? lf : end;
        const char *next = lf ? lf + 1 : end;
        // A CR ends the line too: usually the one just before the LF.
        if (const char *cr = static_cast<const char *>(std::memchr(start, '\r', static_cast<size_t>(lineEnd - start)))) {
            lineEnd = cr;
            next = cr + 1;
            if (next < end && *next == '\n')
                ++next;
        }
        visit(++number, std::string_view(start, static_cast<size_t>(lineEnd - start)));
        start = next;
    }
}

// Calls visit(number, line) for every line of an FXT file's bytes as
// ForEachPhysicalLine does, up to the first NUL byte, which ends the text.
template<typename Visit>
void ForEachFxtLine(std::string_view bytes, Visit &&visit)
{
    ForEachPhysicalLine(bytes.substr(0, bytes.find('\0')), visit);
}

// Where a NUL byte ends the text of an FXT file.
struct NulStop
{
    int line = 0;          // the physical line that holds the NUL, from 1
    int column = 0;        // the NUL's column on it, from 1
    size_t bytesAfter = 0; // the file's bytes after the NUL, none of them read
};

// Returns where the first NUL of bytes ends the text; nothing when bytes
// hold none.
inline std::optional<NulStop> FindNulStop(std::string_view bytes)
{
    const size_t nul = bytes.find('\0');
    if (nul == std::string_view::npos)
        return std::nullopt;
    // The lines before the NUL's own one end in a line break; the last line
    // counted ends at the NUL unless a line break comes just before it.
    NulStop stop;
    size_t lineStart = 0;
    ForEachPhysicalLine(bytes.substr(0, nul), [&](int number, std::string_view line) {
        stop.line = number;
        lineStart = static_cast<size_t>(line.data() - bytes.data());
    });
    const char before = nul ? bytes[nul - 1] : '\n';
    if (before == '\n' || before == '\r') {
        ++stop.line;
        lineStart = nul;
    }
    stop.column = static_cast<int>(nul - lineStart) + 1;
    stop.bytesAfter = bytes.size() - nul - 1;
    return stop;
}

// Returns whether the line rules strip c at the ends of a line: the bytes
// 0x01 to 0x20.
inline bool IsFxtBlank(char c)
{
    return static_cast<unsigned char>(c) - 1u < 0x20u;
}

// Returns rawLine without the bytes IsFxtBlank takes at both ends; begin
// receives the offset in rawLine of what is kept.
inline std::string_view StripFxtLine(std::string_view rawLine, size_t &begin)
{
    size_t end = rawLine.size();
    begin = 0;
    while (begin < end && IsFxtBlank(rawLine[begin]))
        ++begin;
    while (end > begin && IsFxtBlank(rawLine[end - 1]))
        --end;
    return rawLine.substr(begin, end - begin);
}

// Returns whether a stripped line is a comment: it starts with "#", ";" or
// "//".
inline bool IsFxtComment(std::string_view line)
{
    return !line.empty() && (line[0] == '#' || line[0] == ';' || line.substr(0, 2) == "//");
}

// What keeps a name from being read back from the line "NAME text" that
// the Save writes for it.
enum class NameFault {
    None,
    BeginsBlank,    // the line rules strip its first byte
    BeginsComment,  // the line is taken for a comment
    HoldsSpace,     // the name ends there
    HoldsLineBreak, // the line ends there
    HoldsNul,       // the file's text ends there
};

// Returns what keeps name from being read back from its line, with the
// offset of the byte at fault in at; None when nothing does, an empty name
// included (a row without a name is not written).
inline NameFault FaultOfNameOnLine(std::string_view name, size_t &at)
{
    at = 0;
    if (name.empty())
        return NameFault::None;
    if (IsFxtBlank(name.front()))
        return NameFault::BeginsBlank;
    if (IsFxtComment(name))
        return NameFault::BeginsComment;
    for (at = 0; at < name.size(); ++at) {
        if (name[at] == ' ')
            return NameFault::HoldsSpace;
        if (name[at] == '\r' || name[at] == '\n')
            return NameFault::HoldsLineBreak;
        if (name[at] == '\0')
            return NameFault::HoldsNul;
    }
    return NameFault::None;
}

// Returns whether the line "NAME text" gives name back (FaultOfNameOnLine
// finds nothing), an empty name included.
inline bool LineGivesNameBack(std::string_view name)
{
    size_t at = 0;
    return FaultOfNameOnLine(name, at) == NameFault::None;
}

// An entry taken from one line. Offsets count bytes from the start of the
// raw line.
struct FxtEntry
{
    bool isEntry = false;        // false for a blank or comment line
    std::string_view content;    // the stripped line
    size_t contentOffset = 0;
    std::string_view name;       // empty for a line without a space
    std::string_view text;       // never empty for an entry
    size_t textOffset = 0;
};

// Returns the entry of a raw line: stripped as StripFxtLine does, blank
// lines and comments (IsFxtComment) are no entry, and the name ends at the
// first space and the rest is the text. Inline: the reader calls it for
// every line of a file.
inline FxtEntry ParseFxtLine(std::string_view rawLine)
{
    FxtEntry e;
    size_t begin = 0;
    std::string_view line = StripFxtLine(rawLine, begin);
    if (line.empty() || IsFxtComment(line))
        return e;
    e.isEntry = true;
    e.content = line;
    e.contentOffset = begin;
    size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        e.text = line;
        e.textOffset = begin;
    } else {
        e.name = line.substr(0, space);
        e.text = line.substr(space + 1);
        e.textOffset = begin + space + 1;
    }
    return e;
}

} // namespace quillet::document
