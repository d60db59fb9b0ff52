#pragma once

// The 77 text-control tokens the editor's picker offers, in its order. The
// main window keeps the same list with hints; this copy has the codes only,
// for a tool that does not link the user interface.

#include <array>
#include <string_view>

namespace fxtconv {

constexpr int kTokenCount = 77;

// The token codes, in the picker's order (three codes occur twice).
extern const std::array<std::string_view, kTokenCount> TokenCodes;

// Returns whether token (tildes included) is one of the codes.
bool IsTokenCode(std::string_view token);

} // namespace fxtconv
