#pragma once

// Readable test output for the tool's messages.

#include "linemessage.h"

#include <ostream>

namespace fxtconv {

inline void PrintTo(const LineMessage &m, std::ostream *os)
{
    *os << FormatLineMessage("", m);
}

} // namespace fxtconv
