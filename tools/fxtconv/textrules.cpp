#include "tools/fxtconv/textrules.h"

#include "encoding/gxt2rus.h"

namespace fxtconv {

namespace {

size_t utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return 2;
}

} // namespace

bool Utf8ToCp1251Each(std::string_view utf8, std::string &out, std::vector<Utf8Problem> &problems)
{
    size_t before = problems.size();
    int columnBase = 0;
    while (true) {
        size_t start = out.size();
        Utf8Problem problem;
        if (Utf8ToCp1251(utf8, out, &problem))
            break;
        // The characters before the problem were valid: step over them by
        // their lead bytes, then over the bad byte and its continuations.
        size_t at = 0;
        for (int k = 1; k < problem.column; ++k)
            at += utf8SequenceLength(static_cast<unsigned char>(utf8[at]));
        out.resize(start + static_cast<size_t>(problem.column - 1));
        out.push_back(' ');
        ++at;
        while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80)
            ++at;
        problem.column += columnBase;
        columnBase = problem.column;
        problems.push_back(std::move(problem));
        utf8.remove_prefix(at);
    }
    return problems.size() == before;
}

WritableChars::WritableChars()
{
    const std::string &map = GXT2Rus::FontMap();
    for (int b = 0; b < 256; ++b) {
        char ch = static_cast<char>(b);
        m_writable[b] = ch == ' ' || map.find(ch) != std::string::npos
                        || GXT2Rus::SearchDisplayToGame(ch) != ' ';
    }
}

std::string UnwritableMessage(char display)
{
    return DescribeCp1251Char(display) + " is not in the font map and has no fallback: "
                                         "it would be written as a space";
}

} // namespace fxtconv
