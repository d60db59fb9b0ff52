#include "fxtchecker.h"

#include "cp1251.h"
#include "cp1251text.h"
#include "documenttable.h"
#include "fxtlines.h"
#include "gxt2rus.h"
#include "tokens.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace fxtconv {

namespace {

class EntryChecker
{
public:
    EntryChecker(int line, size_t textOffset, std::vector<LineMessage> &out)
        : m_line(line), m_textOffset(textOffset), m_out(out)
    {}

    void checkTokens(std::string_view text)
    {
        size_t i = 0;
        while ((i = text.find('~', i)) != std::string_view::npos) {
            // A key token has tildes of its own: "~k~~NAME~".
            size_t from = text.substr(i, 4) == "~k~~" ? i + 4 : i + 1;
            size_t end = text.find('~', from);
            if (end == std::string_view::npos) {
                report(i, "\"~\" is not closed");
                return;
            }
            std::string_view token = text.substr(i, end - i + 1);
            if (!::IsTokenCode(token))
                report(i, "unknown token \"" + quillet::Cp1251ToUtf8(token) + "\"");
            i = end + 1;
        }
    }

    // Reports each character the map cannot write once, at its first column.
    void checkWritable(std::string_view text, const std::string &game)
    {
        bool seen[256] = {};
        for (size_t i = 0; i < text.size(); ++i) {
            unsigned char u = static_cast<unsigned char>(text[i]);
            if (seen[u] || text[i] == ' ')
                continue;
            bool inMap = GXT2Rus::FontMap().find(text[i]) != std::string::npos;
            if (inMap)
                continue;
            if (game[i] == ' ') {
                seen[u] = true;
                report(i, DescribeCp1251Char(text[i])
                              + " is not in the font map and is written as a space");
            } else if (game[i] != text[i]) {
                seen[u] = true;
                report(i, DescribeCp1251Char(text[i])
                              + " is not in the font map and is written as the fallback "
                              + DescribeCp1251Char(game[i]));
            }
        }
    }

    // Reports the first column where reading the written text back gives
    // another character than the one written, skipping characters already
    // reported as unwritable.
    void checkRoundTrip(std::string_view text, const std::string &game)
    {
        std::string back = GXT2Rus::GameToDisplay(game);
        for (size_t i = 0; i < text.size(); ++i) {
            if (back[i] == text[i] || !writable(text[i], game[i]))
                continue;
            report(i, "the text changes when written and read back: "
                          + DescribeCp1251Char(text[i]) + " reads back as "
                          + DescribeCp1251Char(back[i]));
            return;
        }
    }

private:
    static bool writable(char display, char game)
    {
        if (display == ' ' || GXT2Rus::FontMap().find(display) != std::string::npos)
            return true;
        return game != ' ' && game == display;
    }

    void report(size_t index, std::string message)
    {
        m_out.push_back({m_line, static_cast<int>(m_textOffset + index) + 1, std::move(message)});
    }

    int m_line;
    size_t m_textOffset;
    std::vector<LineMessage> &m_out;
};

} // namespace

namespace {

// Checks one entry: its name against the names met so far, and its display
// text. textOffset is the 0-based column of the text in its line.
class FileChecker
{
public:
    void checkEntry(int line, std::string_view name, std::string_view display, size_t textOffset)
    {
        checkName(line, name);
        size_t first = findings.size();
        std::string game = GXT2Rus::DisplayToGame(display);
        EntryChecker checker(line, textOffset, findings);
        checker.checkTokens(display);
        checker.checkWritable(display, game);
        checker.checkRoundTrip(display, game);
        std::stable_sort(findings.begin() + static_cast<std::ptrdiff_t>(first), findings.end(),
                         [](const LineMessage &a, const LineMessage &b) { return a.column < b.column; });
    }

    std::vector<LineMessage> findings;

private:
    void checkName(int line, std::string_view name)
    {
        if (name.empty())
            return;
        if (name.find('=') != std::string_view::npos) {
            findings.push_back({line, 0, quillet::EqualsSignMessage()});
            return;
        }
        auto [it, added] = m_firstLineOfName.emplace(quillet::UpperCp1251(name), line);
        if (!added)
            findings.push_back({line, 0, quillet::DuplicateNameMessage(name) + " (line "
                                             + std::to_string(it->second) + ")"});
    }

    std::unordered_map<std::string, int> m_firstLineOfName; // upper-cased name -> line
};

} // namespace

std::vector<LineMessage> CheckFxt(std::string_view fxtBytes)
{
    FileChecker checker;
    quillet::ForEachFxtLine(fxtBytes, [&](int number, std::string_view raw) {
        quillet::FxtEntry e = quillet::ParseFxtLine(raw);
        if (e.isEntry)
            checker.checkEntry(number, e.name, GXT2Rus::GameToDisplay(e.text), e.textOffset);
    });
    return std::move(checker.findings);
}

std::vector<LineMessage> CheckText(std::string_view utf8Bytes)
{
    if (utf8Bytes.substr(0, 3) == "\xEF\xBB\xBF")
        utf8Bytes.remove_prefix(3);
    FileChecker checker;
    std::string line;
    quillet::ForEachFxtLine(utf8Bytes, [&](int number, std::string_view raw) {
        quillet::FxtEntry e = quillet::ParseFxtLine(raw);
        if (!e.isEntry)
            return;
        line.clear();
        Utf8Problem problem;
        if (!Utf8ToCp1251(e.content, line, &problem)) {
            int column = static_cast<int>(e.contentOffset) + problem.column;
            checker.findings.push_back({number, column, problem.message});
            return;
        }
        // One byte of the converted line is one character of the raw line.
        quillet::FxtEntry converted = quillet::ParseFxtLine(line);
        checker.checkEntry(number, converted.name, converted.text,
                           e.contentOffset + converted.textOffset);
    });
    return std::move(checker.findings);
}

} // namespace fxtconv
