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

namespace {

char upper(const char *table, char c)
{
    return table[static_cast<unsigned char>(c)];
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const char *table = UpperCp1251Table();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && upper(table, a[i]) != upper(table, b[i]))
            return false;
    return true;
}

} // namespace

uint64_t DocumentTable::nameKey(std::string_view name)
{
    // FNV-1a over the upper-cased bytes, then a final mix so that every bit
    // of the key depends on every byte.
    const char *table = UpperCp1251Table();
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(upper(table, c));
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

int DocumentTable::scanName(std::string_view name, int except) const
{
    for (int i = 0; i < rowCount(); ++i)
        if (i != except && sameName(m_rows[static_cast<size_t>(i)]->name, name))
            return i;
    return -1;
}

NameCheck DocumentTable::checkName(std::string_view name, int index) const
{
    return checkKeyed(name, name.empty() ? 0 : nameKey(name), index);
}

NameCheck DocumentTable::checkKeyed(std::string_view name, uint64_t key, int index) const
{
    if (name.empty())
        return NameCheck::Accepted;
    if (name.find('=') != std::string_view::npos)
        return NameCheck::ContainsEquals;
    if (m_nameKeys.find(key) == m_nameKeys.end())
        return NameCheck::Accepted;
    // The row may keep its own name, in another case too.
    if (index >= 0 && index < rowCount() && sameName(row(index).name, name))
        return NameCheck::Accepted;
    return scanName(name, index) < 0 ? NameCheck::Accepted : NameCheck::Duplicate;
}

void DocumentTable::checkOrThrow(std::string_view name, uint64_t key) const
{
    NameCheck check = checkKeyed(name, key, -1);
    if (check != NameCheck::Accepted)
        throw PlatformError(NameCheckMessage(check, name));
}

void DocumentTable::forget(const std::string &name)
{
    if (name.empty())
        return;
    auto it = m_nameKeys.find(nameKey(name));
    if (it != m_nameKeys.end())
        m_nameKeys.erase(it);
}

void DocumentTable::remember(const std::string &name)
{
    if (!name.empty())
        m_nameKeys.insert(nameKey(name));
}

void DocumentTable::reserve(int count)
{
    m_rows.reserve(static_cast<size_t>(count));
    m_nameKeys.reserve(static_cast<size_t>(count));
}

void DocumentTable::appendRow(std::string name, std::string text)
{
    const uint64_t key = name.empty() ? 0 : nameKey(name);
    checkOrThrow(name, key);
    if (!name.empty())
        m_nameKeys.insert(key);
    m_rows.push_back(makeRow(std::move(name), std::move(text)));
}

void DocumentTable::insertRow(int index, std::string name, std::string text)
{
    const uint64_t key = name.empty() ? 0 : nameKey(name);
    checkOrThrow(name, key);
    if (!name.empty())
        m_nameKeys.insert(key);
    m_rows.insert(m_rows.begin() + index, makeRow(std::move(name), std::move(text)));
}

void DocumentTable::removeRow(int index)
{
    Row *row = m_rows[static_cast<size_t>(index)];
    forget(row->name);
    m_rows.erase(m_rows.begin() + index);
    *row = Row{};
    m_free.push_back(row);
}

NameCheck DocumentTable::setName(int index, std::string name)
{
    NameCheck check = checkName(name, index);
    if (check != NameCheck::Accepted)
        return check;
    Row &r = *m_rows[static_cast<size_t>(index)];
    forget(r.name);
    remember(name);
    r.name = std::move(name);
    return check;
}

void DocumentTable::setText(int index, std::string text)
{
    m_rows[static_cast<size_t>(index)]->text = std::move(text);
}

std::vector<Row> DocumentTable::copyRows() const
{
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (const auto &r : m_rows)
        rows.push_back(*r);
    return rows;
}

Row *DocumentTable::makeRow(std::string name, std::string text)
{
    Row *row;
    if (!m_free.empty()) {
        row = m_free.back();
        m_free.pop_back();
    } else {
        if (m_usedInLastBlock == m_lastBlockRows) {
            m_lastBlockRows = m_blocks.empty() ? kFirstBlockRows : std::min(2 * m_lastBlockRows, kMaxBlockRows);
            m_blocks.push_back(std::make_unique<Row[]>(m_lastBlockRows));
            m_usedInLastBlock = 0;
        }
        row = &m_blocks.back()[m_usedInLastBlock++];
    }
    row->name = std::move(name);
    row->text = std::move(text);
    return row;
}

void DocumentTable::clear()
{
    m_rows.clear();
    m_free.clear();
    m_blocks.clear();
    m_lastBlockRows = 0;
    m_usedInLastBlock = 0;
    m_nameKeys.clear();
}

} // namespace quillet
