#pragma once

// The two conversions of fxtconv: an FXT file to UTF-8 "NAME text" lines,
// and such lines back to the FXT file the editor's Save writes. Both use the
// font map loaded in GXT2Rus.
//
// The text form is lossless. A row is written as "NAME text", or as its
// text alone when it has no name, whenever those line rules read it back
// unchanged. Any other row is written as an escaped row: "#\" then the
// name, one space, and the text, where "\\" stands for a backslash and
// "\xHH" for the character whose Windows-1251 code is HH. Escaped rows
// escape every control character and the spaces at the end of the text, so
// nothing at either end of the line is white space. A row needs it when
// its text holds U+0000, ends in white space, or (without a name) begins
// in white space, holds a space or begins like a comment.

#include "tools/fxtconv/linemessage.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::fxtconv {

struct DecodeOptions
{
    bool cyrillic = false; // Latin look-alikes in Russian words become Cyrillic
};

struct DecodeResult
{
    std::string text;                // UTF-8, one line per row, LF ends
    std::vector<LineMessage> errors; // refused entries; text is then empty
    std::vector<LineMessage> warnings; // what the text does not carry: a NUL's cut
};

// Returns the rows of the FXT bytes, read by the editor's rules, in the
// text form: every row the editor would hold, so that EncodeText of the
// result is the editor's Save. Every entry the editor would refuse (a
// duplicate name, "=" in a name) is an error with its line and column; the
// text is then empty. A NUL byte, where the editor stops reading, is a
// warning at its line and column.
DecodeResult DecodeFxt(std::string_view fxtBytes, const DecodeOptions &options = {});

// DecodeFxt for a text too big to hold at once: the names are all checked
// first, then the text comes a piece at a time. fxtBytes must stay until
// the last piece.
class FxtDecoding
{
public:
    FxtDecoding(std::string_view fxtBytes, const DecodeOptions &options = {});
    ~FxtDecoding();
    FxtDecoding(const FxtDecoding &) = delete;
    FxtDecoding &operator=(const FxtDecoding &) = delete;

    // Returns every entry the editor refuses, as DecodeFxt does; when there
    // is any, next() hands out nothing.
    const std::vector<LineMessage> &errors() const { return m_errors; }
    // Returns what the text will not carry, as DecodeFxt does (a NUL's cut).
    const std::vector<LineMessage> &warnings() const { return m_warnings; }

    // Returns the next piece of the text, whole rows (valid until the next
    // call); empty at the end.
    std::string_view next();

private:
    class Pieces;
    std::vector<LineMessage> m_errors;
    std::vector<LineMessage> m_warnings;
    std::unique_ptr<Pieces> m_pieces;
};

// The rows of a text in the text form, before their names are checked.
struct TextRows
{
    struct Row
    {
        int line = 0;
        int nameColumn = 0; // column of the name's first character, from 1
        int textColumn = 0; // column of the text's first character
        size_t at = 0, nameSize = 0, textSize = 0; // in bytes: name, one space, text
        // For an escaped row, the column of each byte of the text.
        std::vector<int> textColumns;
        std::string_view name(const std::string &bytes) const { return {bytes.data() + at, nameSize}; }
        std::string_view text(const std::string &bytes) const
        {
            return {bytes.data() + at + (nameSize ? nameSize + 1 : 0), textSize};
        }
        int columnOf(size_t textIndex) const
        {
            return textColumns.empty() ? textColumn + static_cast<int>(textIndex)
                                       : textColumns[textIndex];
        }
    };
    std::string bytes;               // Windows-1251, every row's bytes one after the other
    std::vector<Row> rows;
    std::vector<LineMessage> errors; // lines that are no row: malformed UTF-8, bad escapes ...
};

// Returns the rows of UTF-8 text in the text form as encode reads them, in
// line order, names not yet checked. Every line that cannot be read is an
// error with its column (every bad character of it) and gives no row.
TextRows ReadTextRows(std::string_view utf8Bytes);

struct EncodeResult
{
    std::string fxt;                 // the FXT file's bytes
    std::vector<LineMessage> errors; // with any error, fxt is empty
};

// Returns the FXT file for UTF-8 text in the text form, read with the FXT
// line rules (escaped rows as above), as the editor's Save writes it. Every
// malformed UTF-8 sequence, character that Windows-1251 cannot hold, U+0000
// outside an escape, bad escape, escaped name that the FXT line would not
// carry back (one beginning with white space or like a comment, or holding
// a space, a line break or U+0000), duplicate name and "=" in a name is an
// error with line and column; the result then holds no bytes. A byte-order
// mark at the start is skipped.
EncodeResult EncodeText(std::string_view utf8Bytes);

// EncodeText for a file too big to hold twice: every line is read and every
// name checked first, then the FXT file comes a piece at a time, each line
// read again. utf8Bytes must stay until the last piece.
class TextEncoding
{
public:
    explicit TextEncoding(std::string_view utf8Bytes);
    ~TextEncoding();
    TextEncoding(const TextEncoding &) = delete;
    TextEncoding &operator=(const TextEncoding &) = delete;

    // Returns every error EncodeText reports, in line order; when there is
    // any, next() hands out nothing.
    const std::vector<LineMessage> &errors() const { return m_errors; }

    // Returns the next piece of the FXT file, whole lines (valid until the
    // next call); empty at the end.
    std::string_view next();

private:
    class Pieces;
    std::vector<LineMessage> m_errors;
    std::unique_ptr<Pieces> m_pieces;
};

} // namespace quillet::fxtconv
