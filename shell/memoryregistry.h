#pragma once

// An in-memory registry for tests: a tree of keys with optional default
// values, compared without regard to ASCII case as the Windows registry
// does, a log of every call, and switches that make calls fail.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/registrybackend.h"

namespace quillet::shell {

class MemoryRegistry final : public RegistryBackend
{
public:
    struct Node;
    struct NameLess
    {
        bool operator()(const std::string &a, const std::string &b) const;
    };
    struct Node
    {
        std::optional<std::string> defaultValue;
        std::map<std::string, std::string> namedValues; // name -> value
        std::map<std::string, Node, NameLess> subkeys;
    };

    // One call, for checking order: "create <path>", "write <path> = <value>",
    // "delete <path>", "open <path>", "notify". Paths are joined with "\".
    std::vector<std::string> log;

    // Writes of default values, counted from 1 across the registry's life,
    // that fail (the value is not stored).
    std::vector<int> failingWrites;
    // Key paths (joined with "\") that cannot be created (missing keys only).
    std::vector<std::string> uncreatableKeys;
    // When set, DeleteKeyTree fails and changes nothing.
    bool failDeletes = false;

    int notifications = 0;
    int writesSoFar = 0;

    // Direct access for setting up and checking state.
    Node root;
    Node *Find(const KeyPath &path);
    const Node *Find(const KeyPath &path) const;
    Node &Ensure(const KeyPath &path);
    std::optional<std::string> DefaultValue(const KeyPath &path) const;

    std::unique_ptr<RegistryKey> OpenOrCreateKey(const KeyPath &path) override;
    bool DeleteKeyTree(const KeyPath &path) override;
    bool CanOpenKey(const KeyPath &path) override;
    void NotifyAssociationChanged() override;

    static std::string Join(const KeyPath &path);
};

bool operator==(const MemoryRegistry::Node &a, const MemoryRegistry::Node &b);

} // namespace quillet::shell
