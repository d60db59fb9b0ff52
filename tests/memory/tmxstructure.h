#pragma once

// A check of a TMX document against the structure TMX 1.4b prescribes
// (the elements, their order and their required attributes), for the tests
// of what the program writes: no validator with the TMX DTD is packaged.

#include <string>
#include <vector>

// Returns what in the UTF-8 document tmx breaks the rules, one finding a
// line ("line 12: <tuv> without xml:lang"); empty when it keeps them.
std::vector<std::string> TmxStructureProblems(const std::string &tmx);
