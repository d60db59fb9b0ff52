#pragma once

// Work shared by child processes side by side: libgettextpo runs one
// character at a time and keeps its state in globals, so big catalogues are
// cut into parts that children read or write.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quillet::fxtconv {

// Returns how many processes share the work on a catalogue of about
// messages messages: 1 below 20,000, else half the cores, at most 6.
int AutomaticProcesses(size_t messages);

// Runs work(part, bytes) for parts 0 ... count-1, each in a child process,
// and returns in parts what each put into bytes. Returns false when any part
// failed or a process could not be made; the caller then does the work
// itself.
bool RunInProcesses(int count, const std::function<bool(int part, std::string &bytes)> &work,
                    std::vector<std::string> &parts);

} // namespace quillet::fxtconv
