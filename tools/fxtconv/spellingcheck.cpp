/*
 * Runs the spelling checker over the text of each row of an FXT file and turns the spans it
 * returns into findings with line and column.
 */
#include "tools/fxtconv/spellingcheck.h"

#include "encoding/cp1251.h"
#include "spelling/spellchecker.h"
#include "tools/fxtconv/fxtrows.h"

namespace quillet::fxtconv {

std::vector<LineMessage> CheckSpelling(std::string_view fxtBytes, spelling::SpellChecker &checker)
{
    std::vector<LineMessage> findings;
    std::vector<spelling::WordSpan> spans;
    // The loop keeps the temporary FxtRows alive to its end, since the range is a member of it.
    for (const FxtRow &row : ReadFxtRows(fxtBytes).rows) {
        spans.clear();
        checker.findMisspelt(row.text, &spans);
        // A span counts from the start of the row's text, so textColumn is added to place it in
        // the line: a text at column 10 with a word at offset 4 gives 14.
        for (const spelling::WordSpan &s : spans)
            findings.push_back({row.line, row.textColumn + static_cast<int>(s.begin),
                                "word \"" + encoding::Cp1251ToUtf8(std::string_view(row.text).substr(s.begin, s.length))
                                    + "\""});
    }
    return findings;
}

} // namespace quillet::fxtconv
