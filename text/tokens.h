#pragma once

// The game's text-control tokens that the token list offers, with the hint
// that explains each; the checks of the command-line tool know the same
// codes. Three codes occur twice on purpose (entries 29/54,
// 36/53 and 37/59, counted from 1); their hints differ only in spacing.

#include <array>
#include <string_view>

namespace quillet::text {

constexpr int kTokenCount = 77;

extern const std::array<std::string_view, kTokenCount> TokenCodes;
extern const std::array<std::string_view, kTokenCount> TokenHints;

// Returns whether token (tildes included) is one of the codes.
bool IsTokenCode(std::string_view token);

} // namespace quillet::text
