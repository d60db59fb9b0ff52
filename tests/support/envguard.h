#pragma once

// Sets or unsets an environment variable for the life of the object, and
// puts back what was there before. On Windows both the C runtime's copy and
// the system's are set, as getenv and GetEnvironmentVariableW read them.

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

class EnvGuard
{
public:
    // value: the variable's value for now, or nullptr to unset it.
    EnvGuard(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        set(name, value);
    }
    EnvGuard(const char *name, const std::string &value) : EnvGuard(name, value.c_str()) {}
    ~EnvGuard() { set(m_name.c_str(), m_old ? m_old->c_str() : nullptr); }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    static void set(const char *name, const char *value)
    {
#ifdef _WIN32
        ::_putenv_s(name, value ? value : ""); // "" takes it away
        ::SetEnvironmentVariableA(name, value);
#else
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
#endif
    }

    std::string m_name;
    std::optional<std::string> m_old;
};
