#pragma once

// What the fuzz targets share: the check that stops a run at a broken
// invariant, and the shipped font map's bytes.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace quillet::fuzz {

// Stops the run, naming what, when ok is false: the fuzzer keeps the input.
inline void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

#ifdef QUILLET_SHIPPED_FONTS
// Returns the bytes of the shipped "FONTS.dtf", read once; stops the run
// when it cannot be read.
inline const std::string &ShippedFontMap()
{
    static const std::string bytes = [] {
        std::ifstream in(QUILLET_SHIPPED_FONTS, std::ios::binary);
        check(bool(in), "shipped FONTS.dtf opens");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}
#endif

} // namespace quillet::fuzz
