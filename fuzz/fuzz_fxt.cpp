// Feeds arbitrary bytes as an FXT file to the reader, saves what it read and
// reads the saved bytes again. An input that starts with "SYMB=" carries its
// own font map in its first line (the FXT file is the rest); any other input
// is read with the shipped map.
//
// Invariants:
// - reading either succeeds or stops with the table's refusal (a duplicate
//   name or "=" in a name) at the first refused entry, and the table then
//   holds exactly the entries before it, as a plain second reading of the
//   file rules finds them, texts converted as a plain second conversion
//   (its own fallback list and glyph template) converts them;
// - so: at most one row per line, names unique without regard to case,
//   no "=" or space in a name, every text as long as it is in the file;
// - re-reading the saved bytes never fails and gives one row per written
//   row (name and text both non-empty), in order: the upper-cased name and
//   GameToDisplay(DisplayToGame(text)) with trailing spaces removed (a save
//   puts no other line end or control byte into a line); a row whose
//   converted text is all spaces comes back as a nameless row holding the
//   name (less trailing control bytes), the one way the format can reshape
//   a row.

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/referencerules.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef QUILLET_SHIPPED_FONTS
#error "QUILLET_SHIPPED_FONTS must name the shipped FONTS.dtf"
#endif

namespace {

using quillet::fuzz::check;

std::string rstripSpaces(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::vector<quillet::document::Row> expectedAfterSave(const quillet::document::DocumentTable &table,
                                           const std::string &map)
{
    std::vector<quillet::document::Row> rows;
    for (const quillet::document::Row &r : table.copyRows()) {
        if (r.name.empty() || r.text.empty())
            continue;
        std::string game = rstripSpaces(reference::DisplayToGame(map, r.text));
        std::string name = reference::Upper(r.name);
        if (game.empty())
            rows.push_back({"", reference::GameToDisplay(map, reference::StripFxt(name))});
        else
            rows.push_back({name, reference::GameToDisplay(map, game)});
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quillet::fuzz::ShippedFontMap(); // read before the first input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::string map;
    if (bytes.substr(0, 5) == "SYMB=") {
        size_t lf = bytes.find('\n');
        GXT2Rus::LoadFontMapFromBytes(bytes.substr(0, lf));
        map = reference::FontMapOf(bytes.substr(0, lf));
        bytes = lf == std::string_view::npos ? std::string_view() : bytes.substr(lf + 1);
    } else {
        GXT2Rus::LoadFontMapFromBytes(quillet::fuzz::ShippedFontMap());
        map = reference::FontMapOf(quillet::fuzz::ShippedFontMap());
    }

    reference::Accepted want = reference::AcceptedEntries(reference::FxtEntries(bytes));

    quillet::document::DocumentTable table;
    table.appendRow("STALE", "row from before"); // the reader must empty the table
    bool stopped = false;
    try {
        quillet::document::ReadFxtBytes(bytes, table);
    } catch (const quillet::document::NameRefused &e) {
        stopped = true;
        std::string message = want.stop == reference::Stop::EqualsSign
                                  ? quillet::document::EqualsSignMessage()
                                  : quillet::document::DuplicateNameMessage(want.stopName);
        check(want.stop != reference::Stop::None && e.what() == message,
              "a read stops only at a refused name, with its message");
    }
    check(stopped == (want.stop != reference::Stop::None), "a refused name stops the read");
    check(table.rowCount() == static_cast<int>(want.entries.size()), "row count as the file gives");
    for (int i = 0; i < table.rowCount(); ++i) {
        const quillet::document::RowView r = table.row(i);
        const reference::Entry &e = want.entries[static_cast<size_t>(i)];
        check(r.name == e.name, "name as in the file");
        check(r.text == reference::GameToDisplay(map, e.gameText), "text converted from the file");
        check(r.name.find_first_of("= ") == std::string::npos, "no space or = in a name");
        check(r.name.empty() || !r.text.empty(), "a named row has a text");
    }

    const std::string saved = quillet::document::FxtFileBytes(table);
    check(saved.size() >= 3 && saved.substr(saved.size() - 2) == "\r\n", "saved file ends with CR LF");
    check(saved.find('\0') == std::string::npos, "no NUL in a saved file");

    quillet::document::DocumentTable reread;
    try {
        quillet::document::ReadFxtBytes(saved, reread);
    } catch (const quillet::document::NameRefused &) {
        check(false, "a saved file reads back without refusal");
    }
    check(reread.copyRows() == expectedAfterSave(table, map), "saved rows read back as written");
    return 0;
}
