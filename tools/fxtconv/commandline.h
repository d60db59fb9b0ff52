#pragma once

// The command line of fxtconv: decode, encode and check.

#include <iosfwd>
#include <string>
#include <vector>

namespace quillet::fxtconv {

enum ExitStatus {
    ExitOk = 0,       // done; for check, nothing found
    ExitFindings = 1, // input refused and nothing written; for check, findings
    ExitFailure = 2,  // usage error, or a file that cannot be read or written
};

// Returns the text of "fxtconv --help".
std::string HelpText();

// Runs fxtconv with args (the program name left out): results go to out,
// errors, warnings and usage hints to err, and an input named "-" is read
// from in. Returns the exit status.
int RunFxtconv(const std::vector<std::string> &args, std::istream &in, std::ostream &out,
               std::ostream &err);

} // namespace quillet::fxtconv
