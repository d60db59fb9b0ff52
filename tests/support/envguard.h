#pragma once

// Sets or unsets an environment variable for the life of the object, and
// puts back what was there before (POSIX only).

#include <cstdlib>
#include <optional>
#include <string>

class EnvGuard
{
public:
    // value: the variable's value for now, or nullptr to unset it.
    EnvGuard(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    EnvGuard(const char *name, const std::string &value) : EnvGuard(name, value.c_str()) {}
    ~EnvGuard()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};
