/*
 * Finds problems in the names and display texts of a translation, given either as FXT bytes or as
 * a UTF-8 text file, and returns them sorted by line. Both entry points feed a FileChecker of
 * their own, entry by entry: the name first, then the text, which must already be in display form.
 * Name rules and findings build up in that object for the whole input, so it cannot be shared
 * between files. The list is handed over once, at the end.
 */
#include "tools/fxtconv/fxtchecker.h"

#include "encoding/cp1251.h"
#include "document/fxtlines.h"
#include "encoding/lookalikes.h"
#include "text/tokenreader.h"
#include "translation/translationcheck.h"
#include "encoding/gxt2rus.h"
#include "tools/fxtconv/fxtconverter.h"
#include "tools/fxtconv/fxtrows.h"

#include <algorithm>
#include <functional>
#include <string>

namespace quillet::fxtconv {

namespace {

// Checks the entries of one file: names against the names met so far, and
// the display texts. A text's columns come from a function of the byte's
// index, so escaped rows of a text file point at the right character.
class FileChecker
{
public:
    void checkName(int line, std::string_view name, int column)
    {
        // The two name checks are independent, so one name can give two findings at the same
        // column.
        if (auto refused = m_names.check(line, name, column))
            m_findings.push_back({std::move(*refused), false});
        if (translation::IsNameTooLong(name))
            m_findings.push_back({{line, column, translation::NameTooLongMessage(name)}, false});
    }

    // columnOf is called only during this call, so callers may pass lambdas that capture their
    // locals by reference.
    void checkText(int line, std::string_view text, const std::function<int(size_t)> &columnOf)
    {
        // Marks where this text's findings begin, so that the sort below leaves earlier ones
        // alone.
        size_t first = m_findings.size();
        auto report = [&](size_t index, std::string message, bool note = false) {
            m_findings.push_back({{line, columnOf(index), std::move(message)}, note});
        };
        if (text::HasTokens(text)) {
            for (const text::TokenRun &run : text::ReadTokens(text)) {
                if (run.kind == text::RunKind::Unknown)
                    report(run.begin, "unknown token \"" + encoding::Cp1251ToUtf8(text::RunText(text, run)) + "\"");
                else if (run.kind == text::RunKind::Unclosed)
                    report(run.begin, "\"~\" is not closed");
            }
        }
        // The text is converted to game bytes and back, then compared by index. This relies on
        // both conversions keeping one byte per character: text[i], game[i] and back[i] must be
        // the same character.
        const std::string &map = GXT2Rus::FontMap();
        std::string game = GXT2Rus::DisplayToGame(text);
        std::string back = GXT2Rus::GameToDisplay(game);
        for (size_t i = 0; i < text.size(); ++i) {
            char ch = text[i];
            if (ch == ' ')
                continue;
            // Not in the map: a fallback glyph, or a space for want of one.
            const bool inMap = map.find(ch) != std::string::npos;
            // The order of the branches matters: a character outside the map that becomes a space
            // or another glyph is reported as such, and only the rest get the round-trip
            // comparison. A substitute that looks like the original makes the finding a note.
            if (!inMap && game[i] == ' ')
                report(i, encoding::DescribeCp1251Char(ch) + " is not in the font map and is written as a space");
            else if (!inMap && game[i] != ch)
                report(i, encoding::DescribeCp1251Char(ch) + " is not in the font map and is written as the "
                              "fallback " + encoding::DescribeCp1251Char(game[i]),
                       encoding::AreLookAlikes(ch, game[i]));
            else if (back[i] != ch)
                report(i, "the text changes when written and read back: " + encoding::DescribeCp1251Char(ch)
                              + " reads back as " + encoding::DescribeCp1251Char(back[i]),
                       encoding::AreLookAlikes(ch, back[i]));
        }
        // Token findings were added before character findings. With a bad token at column 9 and a
        // lost character at column 4, the sort puts column 4 first; at equal columns the token
        // stays ahead.
        std::stable_sort(m_findings.begin() + static_cast<std::ptrdiff_t>(first), m_findings.end(),
                         [](const Finding &a, const Finding &b) { return a.where.column < b.where.column; });
    }

    void add(LineMessage m) { m_findings.push_back({std::move(m), false}); }

    std::vector<Finding> take()
    {
        // Must stay stable: within a line it keeps the order of adding, so name findings precede
        // text findings.
        std::stable_sort(m_findings.begin(), m_findings.end(),
                         [](const Finding &a, const Finding &b) { return a.where.line < b.where.line; });
        return std::move(m_findings);
    }

private:
    NameRules m_names;
    std::vector<Finding> m_findings;
};

} // namespace

std::vector<Finding> CheckFxt(std::string_view fxtBytes)
{
    FileChecker checker;
    std::string display;
    document::ForEachFxtLine(fxtBytes, [&](int number, std::string_view raw) {
        document::FxtEntry e = document::ParseFxtLine(raw);
        if (!e.isEntry)
            return;
        checker.checkName(number, e.name, static_cast<int>(e.contentOffset) + 1);
        display.assign(e.text);
        GXT2Rus::GameToDisplayInPlace(display);
        // Offsets count from 0 and columns from 1: with textOffset 8, the byte at index 3 is
        // reported at column 12.
        const int textColumn = static_cast<int>(e.textOffset) + 1;
        checker.checkText(number, display, [&](size_t i) { return textColumn + static_cast<int>(i); });
    });
    if (std::optional<LineMessage> stop = NulStopMessage(fxtBytes))
        checker.add(std::move(*stop));
    return checker.take();
}

std::vector<Finding> CheckText(std::string_view utf8Bytes)
{
    FileChecker checker;
    TextRows read = ReadTextRows(utf8Bytes);
    // Added before the rows, so a read error comes first among the findings of its line.
    for (LineMessage &m : read.errors)
        checker.add(std::move(m));
    for (const TextRows::Row &row : read.rows) {
        checker.checkName(row.line, row.name(read.bytes), row.nameColumn);
        checker.checkText(row.line, row.text(read.bytes), [&](size_t i) { return row.columnOf(i); });
    }
    return checker.take();
}

} // namespace quillet::fxtconv
