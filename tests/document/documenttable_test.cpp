// The document table's rules: case-blind unique names (Windows-1251 case),
// repeatable empty names, no "=", and refusals that change nothing.

#include "encoding/cp1251.h"
#include "document/documenttable.h"
#include "files/platformerror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace quillet::document;

namespace {

using quillet::document::DocumentTable;
using quillet::document::NameCheck;
using quillet::document::Row;

// Returns the message of the error the call raises, or "" for none.
template <typename F>
std::string errorOf(F &&call)
{
    try {
        call();
    } catch (const quillet::document::NameRefused &e) {
        return e.what();
    }
    return {};
}

TEST(DocumentTable, NamesAreUniqueWithoutRegardToCase)
{
    DocumentTable t;
    t.appendRow("KEY1", "a");
    t.appendRow("\xCA\xCB\xDE\xD7", "b"); // КЛЮЧ
    t.appendRow("\xA8\xEB\xEA\xE0", "c"); // Ёлка
    t.appendRow("Mission_01_\xA8\xEB\xEA\xE0_end", "d"); // words of plain ASCII and of Cyrillic
    const std::vector<Row> before = t.copyRows();

    struct Case { std::string name; std::string message; };
    const Case refused[] = {
        {"key1", "A key with the name of \"key1\" already exists"},
        {"Key1", "A key with the name of \"Key1\" already exists"},
        {"\xEA\xEB\xFE\xF7", "A key with the name of \"ключ\" already exists"},
        {"\xB8\xcb\xca\xc0", "A key with the name of \"ёЛКА\" already exists"},
        {"MISSION_01_\xB8\xcb\xca\xc0_END", "A key with the name of \"MISSION_01_ёЛКА_END\" already exists"},
        {"A=B", "Key may not contain equals sign (\"=\")"},
        {"=", "Key may not contain equals sign (\"=\")"},
    };
    for (const Case &c : refused) {
        EXPECT_EQ(errorOf([&] { t.appendRow(c.name, "x"); }), c.message) << c.name;
        EXPECT_EQ(errorOf([&] { t.insertRow(0, c.name, "x"); }), c.message) << c.name;
        EXPECT_EQ(quillet::document::NameCheckMessage(t.checkName(c.name), c.name), c.message) << c.name;
    }
    EXPECT_EQ(t.copyRows(), before);

    // Names that differ only where the code page has no case rule.
    EXPECT_EQ(t.checkName("KEY1-"), NameCheck::Accepted);
    EXPECT_EQ(t.checkName("\xCA\xCB\xDE\xD7\xB5"), NameCheck::Accepted);
    EXPECT_EQ(quillet::document::NameCheckMessage(NameCheck::Accepted, "x"), "");
}

// A name the saved line "NAME text" would not give back is refused with
// why, by every way a name enters the table.
TEST(DocumentTable, NamesTheFileCannotCarryBackAreRefused)
{
    const std::string space = "A name cannot hold a space: the file would split it";
    const std::string comment =
        "A name cannot begin with \"#\", \";\" or \"//\": the file would read the line as a comment";
    const std::string blank =
        "A name cannot begin with a space or a control character: the file would drop it from the line";
    const std::string lineBreak = "A name cannot hold a line break: the file would end the line there";
    const std::string nul = "A name cannot hold a NUL byte: the file would end there";
    struct Case { std::string name; std::string message; };
    const Case refused[] = {
        {"MIS_2 Y", space}, {"INTRO ", space}, {"A  B", space},
        {"#HELP1", comment}, {";X", comment}, {"//PAGER", comment}, {"#", comment},
        {" A", blank}, {"\tA", blank}, {"\x01" "A", blank},
        {"A\nB", lineBreak}, {"A\r", lineBreak},
        {std::string("A\0B", 3), nul},
    };
    DocumentTable t;
    t.appendRow("KEY", "text");
    for (const Case &c : refused) {
        EXPECT_EQ(quillet::document::NameCheckMessage(t.checkName(c.name), c.name), c.message) << c.name;
        EXPECT_EQ(errorOf([&] { t.appendRow(c.name, "x"); }), c.message) << c.name;
        EXPECT_EQ(errorOf([&] { t.insertRow(0, c.name, "x"); }), c.message) << c.name;
        EXPECT_NE(t.setName(0, c.name), NameCheck::Accepted) << c.name;
    }
    EXPECT_EQ(t.copyRows(), (std::vector<Row>{{"KEY", "text"}}));

    // What the line does carry back: a "/" alone, a "#" or ";" inside, a
    // tab or control character after the first byte.
    for (std::string name : {"/PAGER", "A#", "A;B", "A//", "A\tB", "A\x01"}) {
        EXPECT_EQ(t.checkName(name), NameCheck::Accepted) << name;
        EXPECT_EQ(t.setName(0, name), NameCheck::Accepted) << name;
    }
    // "=" keeps its own message, whatever else the name holds.
    EXPECT_EQ(quillet::document::NameCheckMessage(t.checkName("A =B"), "A =B"),
              "Key may not contain equals sign (\"=\")");
}

TEST(DocumentTable, EmptyNamesRepeat)
{
    DocumentTable t;
    t.appendRow("", "one");
    t.appendRow("", "two");
    t.insertRow(1, "", "between");
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.row(1), (Row{"", "between"}));
    EXPECT_EQ(t.setName(2, ""), NameCheck::Accepted);
}

TEST(DocumentTable, InsertKeepsOrder)
{
    DocumentTable t;
    t.appendRow("B", "2");
    t.insertRow(0, "A", "1");
    t.insertRow(2, "C", "3");
    EXPECT_EQ(t.copyRows(), (std::vector<Row>{{"A", "1"}, {"B", "2"}, {"C", "3"}}));
}

// Rows placed at once land where they are told, and a name refused among
// them leaves the table as it was, the names of the others free.
TEST(DocumentTable, RowsPlacedAtOnceOrRefusedTogether)
{
    DocumentTable t;
    for (const char *name : {"B", "D", "F"})
        t.appendRow(name, "x");
    const std::vector<int> at {0, 2, 4, 6};
    t.insertRows(at, std::vector<Row>{{"A", "1"}, {"C", "3"}, {"E", "5"}, {"G", "7"}});
    std::vector<std::string> names;
    for (const Row &r : t.copyRows())
        names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G"}));
    EXPECT_EQ(t.checkName("e"), NameCheck::Duplicate);

    const std::vector<Row> before = t.copyRows();
    EXPECT_EQ(errorOf([&] { t.insertRows(std::vector<int>{0, 1}, std::vector<Row>{{"H", ""}, {"b", ""}}); }),
              "A key with the name of \"b\" already exists");
    EXPECT_EQ(t.copyRows(), before);
    EXPECT_EQ(t.checkName("H"), NameCheck::Accepted);

    t.removeRows(at);
    EXPECT_EQ(t.copyRows(), (std::vector<Row>{{"B", "x"}, {"D", "x"}, {"F", "x"}}));
    EXPECT_EQ(t.checkName("A"), NameCheck::Accepted);
    EXPECT_EQ(t.checkName("d"), NameCheck::Duplicate);
}

TEST(DocumentTable, RenameAndRemoveFreeTheOldName)
{
    DocumentTable t;
    t.appendRow("KEY1", "a");
    t.appendRow("KEY2", "b");

    // A row may keep its own name in another case.
    EXPECT_EQ(t.setName(0, "key1"), NameCheck::Accepted);
    EXPECT_EQ(t.row(0).name, "key1");
    EXPECT_EQ(t.checkName("KEY1", 0), NameCheck::Accepted);
    EXPECT_EQ(t.checkName("KEY1", 1), NameCheck::Duplicate);

    // A refused rename leaves the row and both names as they were.
    EXPECT_EQ(t.setName(1, "Key1"), NameCheck::Duplicate);
    EXPECT_EQ(t.setName(1, "K=2"), NameCheck::ContainsEquals);
    EXPECT_EQ(t.row(1).name, "KEY2");
    EXPECT_EQ(t.checkName("key2"), NameCheck::Duplicate);

    EXPECT_EQ(t.setName(1, "KEY3"), NameCheck::Accepted);
    EXPECT_EQ(t.checkName("key2"), NameCheck::Accepted);
    EXPECT_EQ(t.checkName("key3"), NameCheck::Duplicate);

    t.removeRow(0);
    EXPECT_EQ(t.checkName("KEY1"), NameCheck::Accepted);
    t.appendRow("KEY1", "again");
    EXPECT_EQ(t.copyRows(), (std::vector<Row>{{"KEY3", "b"}, {"KEY1", "again"}}));

    // Emptying a name frees it too.
    EXPECT_EQ(t.setName(0, ""), NameCheck::Accepted);
    EXPECT_EQ(t.checkName("KEY3"), NameCheck::Accepted);

    t.setText(1, "changed");
    EXPECT_EQ(t.row(1).text, "changed");
    // An edited row's text is written over in its own bytes when it fits:
    // shorter, the same length, empty, then longer again; the name stays.
    for (const char *text : {"chang", "CHANG", "", "x", "longer than it ever was"}) {
        t.setText(1, text);
        EXPECT_EQ(t.row(1), (Row{"KEY1", text}));
    }
    t.setText(1, t.row(1).text.substr(7)); // from its own bytes
    EXPECT_EQ(t.row(1).text, "than it ever was");
    EXPECT_EQ(t.checkName("key1"), NameCheck::Duplicate);
    EXPECT_EQ(t.setName(1, "KEY4"), NameCheck::Accepted);
    EXPECT_EQ(t.row(1), (Row{"KEY4", "than it ever was"}));
    t.setText(0, "x");
    t.setText(0, "");
    EXPECT_EQ(t.row(0), (Row{"", ""})); // a nameless row emptied

    t.clear();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.checkName("KEY1"), NameCheck::Accepted);
    t.appendRow("KEY1", "after clear");
    EXPECT_EQ(t.rowCount(), 1);
}

} // namespace

// Rows keep their order and contents through any mix of edits, also across
// the storage blocks and the reuse of removed rows' slots: compared after
// every step with a plain list of rows.
TEST(DocumentTable, AnyMixOfEditsMatchesAPlainList)
{
    DocumentTable table;
    std::vector<Row> expected;
    std::mt19937 random(7);
    auto nameFor = [](unsigned n) { return n % 3 == 0 ? std::string() : "K" + std::to_string(n); };
    unsigned next = 0;
    for (int step = 0; step < 20000; ++step) {
        const int size = static_cast<int>(expected.size());
        const unsigned op = random() % 12;
        if (op < 4 || size == 0) { // grows past several blocks
            std::string name = nameFor(next++);
            table.appendRow(name, "text " + std::to_string(step));
            expected.push_back({name, "text " + std::to_string(step)});
        } else if (op < 6) {
            const int at = static_cast<int>(random() % (size + 1));
            table.insertRow(at, "", "inserted");
            expected.insert(expected.begin() + at, Row{"", "inserted"});
        } else if (op < 8) {
            const int at = static_cast<int>(random() % size);
            table.removeRow(at);
            expected.erase(expected.begin() + at);
        } else if (op == 8) {
            const int at = static_cast<int>(random() % size);
            std::string name = nameFor(next++);
            ASSERT_EQ(table.setName(at, name), NameCheck::Accepted);
            expected[at].name = name;
        } else if (op == 9) {
            const int at = static_cast<int>(random() % size);
            table.setText(at, "edited " + std::to_string(step));
            expected[at].text = "edited " + std::to_string(step);
        } else if (op == 10) { // a few rows placed among the others at once
            std::vector<int> at;
            std::vector<Row> placed;
            const int count = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < count; ++i) {
                const int grown = size + i + 1;
                const int last = at.empty() ? -1 : at.back();
                if (last + 1 >= grown)
                    break;
                at.push_back(last + 1 + static_cast<int>(random() % std::min(3, grown - last - 1)));
                placed.push_back({nameFor(next++), "placed " + std::to_string(step)});
            }
            table.insertRows(at, placed);
            for (size_t i = 0; i < at.size(); ++i)
                expected.insert(expected.begin() + at[i], placed[i]);
        } else { // some rows removed at once
            std::vector<int> at;
            for (int i = static_cast<int>(random() % 3); i < size; i += 1 + static_cast<int>(random() % 5))
                at.push_back(i);
            table.removeRows(at);
            for (auto i = at.rbegin(); i != at.rend(); ++i)
                expected.erase(expected.begin() + *i);
        }
        ASSERT_EQ(table.rowCount(), static_cast<int>(expected.size())) << "step " << step;
        if (step % 997 == 0) {
            ASSERT_EQ(table.copyRows(), expected) << "step " << step;
        }
    }
    EXPECT_EQ(table.copyRows(), expected);
    // Every name still counts as taken, and a removed one is free again.
    for (const Row &r : expected) {
        if (!r.name.empty()) {
            EXPECT_EQ(table.checkName(r.name), NameCheck::Duplicate) << r.name;
        }
    }
    EXPECT_EQ(table.checkName("K1"), expected.end() == std::find_if(expected.begin(), expected.end(),
                                                                    [](const Row &r) { return r.name == "K1"; })
                                         ? NameCheck::Accepted
                                         : NameCheck::Duplicate);

    table.clear();
    EXPECT_EQ(table.rowCount(), 0);
    table.appendRow("K1", "after clear");
    EXPECT_EQ(table.copyRows(), (std::vector<Row>{{"K1", "after clear"}}));
}

// The name index answers exactly which names are taken through any mix of
// adds, renames and removals: every name of a small pool is checked against
// a plain list after each step, so entries that share probe runs are
// removed and moved many times over.
TEST(DocumentTable, NameIndexStaysExactThroughRemovals)
{
    DocumentTable table;
    std::vector<std::string> names; // the table's names, in order
    std::mt19937 random(11);
    auto poolName = [](unsigned n) { return (n % 2 ? "n" : "N") + std::to_string(n % 150); };
    auto taken = [&](const std::string &name) {
        return std::any_of(names.begin(), names.end(), [&](const std::string &n) {
            return !n.empty() && quillet::encoding::UpperCp1251(n) == quillet::encoding::UpperCp1251(name);
        });
    };
    for (int step = 0; step < 3000; ++step) {
        const unsigned op = random() % 3;
        const std::string name = poolName(random());
        if (op == 0 || names.empty()) {
            if (table.checkName(name) == NameCheck::Accepted) {
                table.appendRow(name, "t");
                names.push_back(name);
            }
        } else if (op == 1) {
            const int at = static_cast<int>(random() % names.size());
            if (table.setName(at, name) == NameCheck::Accepted)
                names[static_cast<size_t>(at)] = name;
        } else {
            const int at = static_cast<int>(random() % names.size());
            table.removeRow(at);
            names.erase(names.begin() + at);
        }
        for (unsigned n = 0; n < 150; ++n) {
            const std::string probe = poolName(n);
            ASSERT_EQ(table.checkName(probe) == NameCheck::Duplicate, taken(probe)) << probe << " step " << step;
        }
    }
}

// Rows staged from adopted bytes: names and texts point into the bytes, a
// view from elsewhere is copied, and the check at the end stops at the
// first refused name, keeping the rows before it and a working index.
TEST(DocumentTable, StagedRowsAreCheckedInOrder)
{
    const std::string file = "A 1|b 2|B 3|C 4";
    quillet::files::ByteBuffer bytes(file.size());
    std::copy(file.begin(), file.end(), bytes.data());
    DocumentTable t;
    t.appendRow("OLD", "gone");
    t.adoptBytes(std::move(bytes));
    char *data = t.adoptedBytes();
    t.stageRow({data, 1}, {data + 2, 1});
    t.stageRow({}, "elsewhere");
    t.stageRow({data + 4, 1}, {data + 6, 1});
    t.stageRow({data + 8, 1}, {data + 10, 1});
    t.stageRow({data + 12, 1}, {data + 14, 1});
    EXPECT_EQ(errorOf([&] { t.commitStagedRows(); }), "A key with the name of \"B\" already exists");
    EXPECT_EQ(t.copyRows(), (std::vector<Row>{{"A", "1"}, {"", "elsewhere"}, {"b", "2"}}));
    EXPECT_EQ(t.checkName("a"), NameCheck::Duplicate);
    EXPECT_EQ(t.checkName("C"), NameCheck::Accepted);
    EXPECT_EQ(t.checkName("OLD"), NameCheck::Accepted);
    // An edited row gets bytes of its own; the others still read the file.
    t.setText(0, "edited");
    data[2] = 'x';
    EXPECT_EQ(t.row(0), (Row{"A", "edited"}));
    EXPECT_EQ(t.row(2), (Row{"b", "2"}));
}
