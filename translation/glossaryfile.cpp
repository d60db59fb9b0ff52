/*
 * Turns the bytes of a glossary file into a Glossary. ReadGlossary loads the file and hands it to
 * ParseGlossary, which drops a byte-order mark and chooses between ParseTbx and the table reader
 * here. A table goes through three steps: separatorOf picks one separator for the whole file,
 * readRecords splits the bytes into cells, and parseTable checks the cells and converts them with
 * GlossaryText. Cells stay UTF-8 until that last step. Content that does not fit ends in
 * RefuseGlossary, which throws, so no partly filled glossary is returned.
 */
#include "translation/glossaryfile.h"

#include "encoding/cp1251.h"
#include "files/textfile.h"
#include "translation/glossaryparts.h"

#include <algorithm>
#include <vector>

namespace quillet::translation {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The result is a view into the bytes of s, so it must not outlive them.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// One line of a table, its cells unquoted, and where it starts.
struct Record
{
    // The line the record begins on, from 1; a quoted cell may carry the record over several more.
    int line = 0;
    std::vector<std::string> cells;
};

// Reads the records of a table separated by separator. A quoted cell may
// hold separators, line ends and "" for a quote.
std::vector<Record> readRecords(std::string_view bytes, char separator, const std::string &name)
{
    std::vector<Record> records;
    int line = 1;
    size_t i = 0;
    while (i < bytes.size()) {
        Record r;
        r.line = line;
        std::string cell;
        bool cellStarted = false;
        for (;;) {
            // A quote opens a quoted cell only while the cell holds nothing but white space. Later
            // in a cell it is an ordinary character, so 5" gun keeps its quote.
            if (i < bytes.size() && bytes[i] == '"' && trimmed(cell).empty()) {
                // A quoted cell; spaces before its quote do not count.
                const int quoteLine = line;
                cell.clear();
                ++i;
                for (;;) {
                    // Reports the line of the opening quote, since by now the count may have run
                    // on to the end of the file.
                    if (i >= bytes.size())
                        RefuseGlossary(name, quoteLine, "a quote that is not closed");
                    if (bytes[i] == '"') {
                        // A doubled quote stands for one: "a ""b""" is read as a "b".
                        if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                            cell += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (bytes[i] == '\n')
                        ++line;
                    cell += bytes[i++];
                }
                // The "\r" of a Windows line end has to be passed here, or it would be taken for
                // text after the quote.
                while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r'))
                    ++i;
                if (i < bytes.size() && bytes[i] != separator && bytes[i] != '\n')
                    RefuseGlossary(name, line, "text after the closing quote of a cell");
                cellStarted = true;
            }
            // The end of the bytes closes a cell just as a line end does, so a last line without
            // "\n" is kept. After a trailing separator the loop comes back here and adds an empty
            // cell: "a,b," has three.
            if (i >= bytes.size() || bytes[i] == '\n' || bytes[i] == separator) {
                r.cells.push_back(std::move(cell));
                cell.clear();
                cellStarted = false;
                if (i < bytes.size() && bytes[i] == separator) {
                    ++i;
                    continue;
                }
                if (i < bytes.size()) {
                    ++i; // the line end
                    ++line;
                }
                break;
            }
            if (cellStarted)
                RefuseGlossary(name, line, "text after the closing quote of a cell");
            if (bytes[i] == '\0')
                RefuseGlossary(name, line, "a NUL byte: this is no text file");
            cell += bytes[i++];
        }
        // Only a single blank cell makes a blank line. A line holding just a separator has two
        // cells and goes on to parseTable, which refuses its empty source.
        if (r.cells.size() == 1 && trimmed(r.cells.front()).empty())
            continue; // a blank line
        records.push_back(std::move(r));
    }
    return records;
}

// Returns the separator of a table: a tab when its first line holds one,
// else a comma, else a semicolon.
char separatorOf(std::string_view bytes, const std::string &name)
{
    const std::string_view first = bytes.substr(0, bytes.find('\n'));
    // The order of the characters is their priority: in a first line with both a tab and commas,
    // the commas are text.
    for (char c : {'\t', ',', ';'})
        if (first.find(c) != std::string_view::npos)
            return c;
    RefuseGlossary(name, 1, "a glossary line holds a source term and its translation, separated by a comma or "
                            "a tab");
}

// Whether a first line names the columns rather than giving a term.
bool isHeader(const Record &r)
{
    static const std::vector<std::string> kNames {"source", "target", "translation", "term", "source term",
                                                  "note", "notes", "comment", "description", "en", "en-us",
                                                  "en_us", "english", "ru", "ru-ru", "ru_ru", "russian"};
    // Every cell has to be a known column name. "Source,Target" is a header, but
    // "English,Английский" is a term, as its second cell is not in the list. Only A-Z are lowered,
    // which is enough for these names.
    return std::all_of(r.cells.begin(), r.cells.end(), [](const std::string &cell) {
        std::string word(trimmed(cell));
        std::transform(word.begin(), word.end(), word.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
        return std::find(kNames.begin(), kNames.end(), word) != kNames.end();
    });
}

Glossary parseTable(std::string_view bytes, const std::string &name)
{
    Glossary glossary;
    glossary.path = name;
    const std::vector<Record> records = readRecords(bytes, separatorOf(bytes, name), name);
    for (size_t k = 0; k < records.size(); ++k) {
        const Record &r = records[k];
        // Blank lines are gone from the records, so this is the first line with content.
        if (k == 0 && isHeader(r))
            continue;
        if (r.cells.size() < 2)
            RefuseGlossary(name, r.line, "no translation: a glossary line holds a source term and its translation, "
                                         "separated by a comma or a tab");
        if (r.cells.size() > 3)
            RefuseGlossary(name, r.line, std::to_string(r.cells.size())
                                             + " columns: a glossary line holds a source term, its translation "
                                               "and an optional note");
        GlossaryTerm term;
        term.line = r.line;
        term.source = GlossaryText(r.cells[0], name, r.line);
        term.translation = GlossaryText(r.cells[1], name, r.line);
        if (r.cells.size() == 3)
            term.note = GlossaryText(r.cells[2], name, r.line);
        // Checked after GlossaryText has trimmed the cell, so one of spaces alone is refused too.
        if (term.source.empty())
            RefuseGlossary(name, r.line, "the source term is empty");
        if (term.translation.empty())
            RefuseGlossary(name, r.line, "the translation is empty");
        glossary.terms.push_back(std::move(term));
    }
    // Reached with no terms when, for example, the header is the only record.
    if (glossary.terms.empty())
        RefuseGlossary(name, 1, "the file holds no term");
    return glossary;
}

} // namespace

void RefuseGlossary(const std::string &name, int line, const std::string &what)
{
    throw GlossaryRefused("Cannot read glossary \"" + name + "\": line " + std::to_string(line) + ": " + what + ".");
}

std::string GlossaryText(std::string_view utf8, const std::string &name, int line)
{
    std::string bytes;
    encoding::Utf8Problem problem;
    // Trims before converting, which also removes the "\r" that readRecords leaves at the end of
    // an unquoted last cell.
    if (!encoding::Utf8ToCp1251(trimmed(utf8), bytes, &problem))
        RefuseGlossary(name, line, problem.message);
    return bytes;
}

Glossary ParseGlossary(std::string_view bytes, const std::string &name)
{
    // Must come before the other steps: a mark left in place would hide a leading "<" and would
    // stick to the first cell, so that "source" would no longer pass as a column name.
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    // The window limits only this test; the parser chosen gets all the bytes.
    const std::string_view start = trimmed(bytes.substr(0, 256));
    if (!start.empty() && start.front() == '<')
        return ParseTbx(bytes, name);
    return parseTable(bytes, name);
}

Glossary ReadGlossary(const std::string &path, files::IoLimits *limits)
{
    std::string bytes;
    std::string reason;
    if (files::ReadFileBytes(path, bytes, &reason, limits) != files::ReadStatus::Ok)
        throw files::PlatformError("Cannot open file \"" + files::FullPathOf(path) + "\". " + reason);
    Glossary glossary = ParseGlossary(bytes, files::FullPathOf(path));
    // Messages name the full path, but the glossary keeps the path as the caller gave it.
    glossary.path = path;
    return glossary;
}

} // namespace quillet::translation
