#include "documenttable.h"

#include "cp1251.h"
#include "platformerror.h"

#include <algorithm>

namespace quillet {

std::string EqualsSignMessage()
{
    return "Key may not contain equals sign (\"=\")";
}

std::string DuplicateNameMessage(std::string_view name)
{
    return "A key with the name of \"" + Cp1251ToUtf8(name) + "\" already exists";
}

std::string NameCheckMessage(NameCheck check, std::string_view name)
{
    switch (check) {
    case NameCheck::ContainsEquals:
        return EqualsSignMessage();
    case NameCheck::Duplicate:
        return DuplicateNameMessage(name);
    case NameCheck::Accepted:
        break;
    }
    return {};
}

NameCheck DocumentTable::checkName(std::string_view name, int index) const
{
    if (name.empty())
        return NameCheck::Accepted;
    if (name.find('=') != std::string_view::npos)
        return NameCheck::ContainsEquals;
    std::string upper = UpperCp1251(name);
    if (m_upperNames.find(upper) == m_upperNames.end())
        return NameCheck::Accepted;
    // The row may keep its own name, in another case too.
    if (index >= 0 && index < rowCount() && UpperCp1251(row(index).name) == upper)
        return NameCheck::Accepted;
    return NameCheck::Duplicate;
}

int DocumentTable::findName(std::string_view name) const
{
    if (name.empty())
        return -1;
    std::string upper = UpperCp1251(name);
    if (m_upperNames.find(upper) == m_upperNames.end())
        return -1;
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &r) {
        return r.name.size() == upper.size() && UpperCp1251(r.name) == upper;
    });
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

void DocumentTable::checkOrThrow(std::string_view name, int index) const
{
    NameCheck check = checkName(name, index);
    if (check != NameCheck::Accepted)
        throw PlatformError(NameCheckMessage(check, name));
}

void DocumentTable::forget(const std::string &name)
{
    if (!name.empty())
        m_upperNames.erase(UpperCp1251(name));
}

void DocumentTable::remember(const std::string &name)
{
    if (!name.empty())
        m_upperNames.insert(UpperCp1251(name));
}

void DocumentTable::appendRow(std::string name, std::string text)
{
    checkOrThrow(name, -1);
    remember(name);
    m_rows.push_back(Row{std::move(name), std::move(text)});
}

void DocumentTable::insertRow(int index, std::string name, std::string text)
{
    checkOrThrow(name, -1);
    remember(name);
    m_rows.insert(m_rows.begin() + index, Row{std::move(name), std::move(text)});
}

void DocumentTable::removeRow(int index)
{
    forget(m_rows[static_cast<size_t>(index)].name);
    m_rows.erase(m_rows.begin() + index);
}

NameCheck DocumentTable::setName(int index, std::string name)
{
    NameCheck check = checkName(name, index);
    if (check != NameCheck::Accepted)
        return check;
    Row &r = m_rows[static_cast<size_t>(index)];
    forget(r.name);
    remember(name);
    r.name = std::move(name);
    return check;
}

void DocumentTable::setText(int index, std::string text)
{
    m_rows[static_cast<size_t>(index)].text = std::move(text);
}

void DocumentTable::clear()
{
    m_rows.clear();
    m_upperNames.clear();
}

} // namespace quillet
