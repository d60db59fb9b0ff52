#pragma once

// Readable test output for the tool's messages.

#include "tools/fxtconv/linemessage.h"

#include <ostream>

namespace quillet::fxtconv {

inline void PrintTo(const LineMessage &m, std::ostream *os)
{
    *os << FormatLineMessage("", m);
}

} // namespace quillet::fxtconv
