/*
 * Keeps a registry as a tree of nodes in memory, so that registration can be run and checked
 * without touching the system. OpenOrCreateKey walks the path, adding what is missing, and hands
 * out a key that holds just the registry and the path; a write through it finds the node again by
 * that path, so the registry must outlive its keys. Calls through the backend interface, and key
 * writes, go into the shared log before any check, so refused ones show there too. Find, Ensure
 * and DefaultValue reach the tree without logging.
 */
#include "shell/memoryregistry.h"

#include <algorithm>

namespace quillet::shell {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

class MemoryKey final : public RegistryKey
{
public:
    MemoryKey(MemoryRegistry &registry, KeyPath path) : m_registry(registry), m_path(std::move(path)) {}

    bool WriteDefaultString(const std::string &value) override
    {
        // The number is used up even when the write then fails: with failingWrites holding 2, the
        // second write is refused and the third is stored.
        const int number = ++m_registry.writesSoFar;
        m_registry.log.push_back("write " + MemoryRegistry::Join(m_path) + " = " + value);
        const auto &failing = m_registry.failingWrites;
        if (std::find(failing.begin(), failing.end(), number) != failing.end())
            return false;
        // Looked up at each write, because a node pointer kept from opening would dangle once
        // DeleteKeyTree erased the node.
        MemoryRegistry::Node *node = m_registry.Find(m_path);
        if (!node)
            return false; // deleted while open
        node->defaultValue = value;
        return true;
    }

private:
    MemoryRegistry &m_registry;
    KeyPath m_path;
};

} // namespace

bool MemoryRegistry::NameLess::operator()(const std::string &a, const std::string &b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

bool operator==(const MemoryRegistry::Node &a, const MemoryRegistry::Node &b)
{
    if (a.defaultValue != b.defaultValue || a.namedValues != b.namedValues
        || a.subkeys.size() != b.subkeys.size())
        return false;
    // The sizes are equal and both maps are sorted, so walking in step pairs the keys. Names must
    // match exactly here, though lookup ignores ASCII case.
    auto i = a.subkeys.begin();
    auto j = b.subkeys.begin();
    for (; i != a.subkeys.end(); ++i, ++j) {
        if (i->first != j->first || !(i->second == j->second))
            return false;
    }
    return true;
}

std::string MemoryRegistry::Join(const KeyPath &path)
{
    std::string joined;
    for (const std::string &name : path) {
        if (!joined.empty())
            joined += '\\';
        joined += name;
    }
    return joined;
}

MemoryRegistry::Node *MemoryRegistry::Find(const KeyPath &path)
{
    Node *node = &root;
    for (const std::string &name : path) {
        auto it = node->subkeys.find(name);
        if (it == node->subkeys.end())
            return nullptr;
        node = &it->second;
    }
    return node;
}

const MemoryRegistry::Node *MemoryRegistry::Find(const KeyPath &path) const
{
    return const_cast<MemoryRegistry *>(this)->Find(path);
}

MemoryRegistry::Node &MemoryRegistry::Ensure(const KeyPath &path)
{
    Node *node = &root;
    for (const std::string &name : path)
        node = &node->subkeys[name];
    return *node;
}

std::optional<std::string> MemoryRegistry::DefaultValue(const KeyPath &path) const
{
    const Node *node = Find(path);
    return node ? node->defaultValue : std::nullopt;
}

std::unique_ptr<RegistryKey> MemoryRegistry::OpenOrCreateKey(const KeyPath &path)
{
    log.push_back("create " + Join(path));
    if (path.empty())
        return nullptr;
    Node *node = &root;
    KeyPath sofar;
    for (const std::string &name : path) {
        sofar.push_back(name);
        auto it = node->subkeys.find(name);
        if (it == node->subkeys.end()) {
            const std::string joined = Join(sofar);
            // Tested for missing keys alone, and with exact case. Keys made earlier on the path
            // stay when a later one is refused.
            if (std::find(uncreatableKeys.begin(), uncreatableKeys.end(), joined) != uncreatableKeys.end())
                return nullptr;
            it = node->subkeys.emplace(name, Node{}).first;
        }
        node = &it->second;
    }
    return std::make_unique<MemoryKey>(*this, path);
}

bool MemoryRegistry::DeleteKeyTree(const KeyPath &path)
{
    log.push_back("delete " + Join(path));
    if (failDeletes || path.empty())
        return false;
    // The path is not empty here, so the parent path is valid; for a single name it is empty and
    // Find gives the root.
    KeyPath parentPath(path.begin(), path.end() - 1);
    Node *parent = Find(parentPath);
    return parent && parent->subkeys.erase(path.back()) == 1;
}

bool MemoryRegistry::CanOpenKey(const KeyPath &path)
{
    log.push_back("open " + Join(path));
    return !path.empty() && Find(path) != nullptr;
}

void MemoryRegistry::NotifyAssociationChanged()
{
    log.push_back("notify");
    ++notifications;
}

} // namespace quillet::shell
