#include "tools/fxtconv/fxtrows.h"

#include "document/cp1251.h"
#include "document/documenttable.h"
#include "document/fxtlines.h"
#include "encoding/gxt2rus.h"

#include <unordered_map>

namespace fxtconv {

std::optional<LineMessage> NameRules::check(int line, std::string_view name, int column)
{
    if (name.empty())
        return std::nullopt;
    size_t equals = name.find('=');
    if (equals != std::string_view::npos)
        return LineMessage {line, column + static_cast<int>(equals), quillet::EqualsSignMessage()};
    auto [it, added] = m_firstLine.emplace(quillet::UpperCp1251(name), line);
    if (added)
        return std::nullopt;
    return LineMessage {line, column,
                        quillet::DuplicateNameMessage(name) + " (line " + std::to_string(it->second) + ")"};
}

FxtRows ReadFxtRows(std::string_view fxtBytes)
{
    FxtRows result;
    NameRules names;
    quillet::ForEachFxtLine(fxtBytes, [&](int number, std::string_view raw) {
        quillet::FxtEntry e = quillet::ParseFxtLine(raw);
        if (!e.isEntry)
            return;
        if (auto refused = names.check(number, e.name, static_cast<int>(e.contentOffset) + 1)) {
            result.errors.push_back(std::move(*refused));
            return;
        }
        FxtRow row {number, std::string(e.name), std::string(e.text),
                    static_cast<int>(e.textOffset) + 1};
        GXT2Rus::GameToDisplayInPlace(row.text);
        result.rows.push_back(std::move(row));
    });
    return result;
}

} // namespace fxtconv
