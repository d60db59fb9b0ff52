#include "fxtconverter.h"

#include "cp1251text.h"
#include "documenttable.h"
#include "fxtfile.h"
#include "fxtlines.h"
#include "gxt2rus.h"

namespace fxtconv {

namespace {

bool isWhite(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x01 && u <= 0x20;
}

// Rows whose display text the line rules would read back differently.
void warnIfChangedByRereading(int line, const std::string &name, const std::string &text,
                              std::vector<LineMessage> &warnings)
{
    if (!name.empty()) {
        if (isWhite(text.back()))
            warnings.push_back({line, 0, "the text ends in white space, which encoding drops"});
        return;
    }
    if (isWhite(text.front()) || isWhite(text.back()))
        warnings.push_back({line, 0, "the nameless text begins or ends in white space, "
                                     "which encoding drops"});
    if (text.find(' ') != std::string::npos)
        warnings.push_back({line, 0, "the nameless text holds a space, so encoding reads "
                                     "this line as a named entry"});
}

} // namespace

DecodeResult DecodeFxt(std::string_view fxtBytes)
{
    DecodeResult result;
    quillet::DocumentTable names; // only for the editor's name rules
    result.text.reserve(fxtBytes.size() + fxtBytes.size() / 2);
    quillet::ForEachFxtLine(fxtBytes, [&](int number, std::string_view raw) {
        quillet::FxtEntry e = quillet::ParseFxtLine(raw);
        if (!e.isEntry)
            return;
        quillet::NameCheck check = names.checkName(e.name);
        if (check != quillet::NameCheck::Accepted) {
            result.errors.push_back({number, 0, quillet::NameCheckMessage(check, e.name)});
            return;
        }
        std::string name(e.name);
        std::string text = GXT2Rus::GameToDisplay(e.text);
        warnIfChangedByRereading(number, name, text, result.warnings);
        if (!name.empty()) {
            AppendCp1251AsUtf8(result.text, name);
            result.text.push_back(' ');
        }
        AppendCp1251AsUtf8(result.text, text);
        result.text.push_back('\n');
        names.appendRow(std::move(name), {});
    });
    if (!result.errors.empty())
        result.text.clear();
    return result;
}

EncodeResult EncodeText(std::string_view utf8Bytes)
{
    EncodeResult result;
    if (utf8Bytes.substr(0, 3) == "\xEF\xBB\xBF")
        utf8Bytes.remove_prefix(3);
    quillet::DocumentTable table;
    std::string line;
    quillet::ForEachFxtLine(utf8Bytes, [&](int number, std::string_view raw) {
        quillet::FxtEntry e = quillet::ParseFxtLine(raw);
        if (!e.isEntry)
            return;
        // The stripped bytes are ASCII, so the content starts at this column.
        int column = static_cast<int>(e.contentOffset) + 1;
        line.clear();
        Utf8Problem problem;
        if (!Utf8ToCp1251(e.content, line, &problem)) {
            result.errors.push_back({number, column + problem.column - 1, problem.message});
            return;
        }
        quillet::FxtEntry converted = quillet::ParseFxtLine(line);
        quillet::NameCheck check = table.checkName(converted.name);
        if (check != quillet::NameCheck::Accepted) {
            result.errors.push_back({number, 0, quillet::NameCheckMessage(check, converted.name)});
            return;
        }
        table.appendRow(std::string(converted.name), std::string(converted.text));
    });
    if (result.errors.empty())
        result.fxt = quillet::FxtFileBytes(table);
    return result;
}

} // namespace fxtconv
