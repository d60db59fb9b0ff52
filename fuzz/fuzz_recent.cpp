// Feeds arbitrary bytes as "QUILLET.ini" to the recent-files reader and
// checks:
// - the entries are exactly those a plain second reading of the line rules
//   finds, in file order, repeats kept: at most one per line, none empty,
//   none with a byte 0x00-0x20 at either end, none holding CR, LF or 0x1A;
// - a rewrite after opening a path (the file's first entry, or a path made
//   from the input) reads back as that path followed by the first nine
//   entries that are not the same path (ASCII case ignored), so at most 10;
// - a rewrite that drops a path reads back as the first nine entries less
//   that path;
// - either way the path is in the rewritten list at most once.

#include "fuzz/referencerules.h"
#include "recent/recentlist.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using quillet::fuzz::check;

bool samePath(const std::string &a, const std::string &b)
{
    auto up = [](std::string s) {
        for (char &c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 0x20);
        return s;
    };
    return up(a) == up(b);
}

std::vector<std::string> afterRewrite(const std::string &path, bool putFirst,
                                      const std::vector<std::string> &entries)
{
    std::vector<std::string> out;
    if (putFirst)
        out.push_back(path);
    for (size_t i = 0; i < entries.size() && i < 9; ++i)
        if (!samePath(entries[i], path))
            out.push_back(entries[i]);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> entries = quillet::recent::ReadRecentEntries(bytes);

    check(entries == reference::RecentEntriesOf(bytes), "entries as the line rules give them");
    check(entries.size() <= reference::SettingsLines(bytes).size(), "at most one entry per line");
    for (const std::string &e : entries) {
        check(!e.empty(), "no empty entry");
        check(static_cast<unsigned char>(e.front()) > 0x20
                  && static_cast<unsigned char>(e.back()) > 0x20,
              "entry stripped at both ends");
        check(e.find_first_of("\r\n\x1A") == std::string::npos, "no line break in an entry");
    }

    // A path as an open dialog could give it: the first entry, or else a
    // short stripped slice of the input that holds no line break.
    std::string path;
    if (!entries.empty()) {
        path = entries.front();
    } else {
        for (char c : bytes.substr(0, 64))
            if (c != '\r' && c != '\n' && c != '\x1A')
                path += c;
        path = reference::RecentEntriesOf("FilePass=" + path).empty()
                   ? std::string("/tmp/a.fxt")
                   : reference::RecentEntriesOf("FilePass=" + path).front();
    }

    for (bool putFirst : {true, false}) {
        const std::string written = quillet::recent::RecentFileBytes(path, putFirst, entries);
        const std::vector<std::string> back = quillet::recent::ReadRecentEntries(written);
        check(back == afterRewrite(path, putFirst, entries), "rewrite reads back as the rules say");
        check(back.size() <= 10, "a rewrite holds at most 10 entries");
        size_t copies = 0;
        for (const std::string &e : back)
            copies += samePath(e, path) ? 1 : 0;
        check(copies == (putFirst ? 1u : 0u), "the path is listed once, at the top, or dropped");
        check(!putFirst || back.front() == path, "an opened path heads the list");
        size_t lines = 0;
        for (size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 2))
            ++lines;
        check(lines == back.size() && (written.empty() || written.substr(written.size() - 2) == "\r\n"),
              "one CR LF line per entry written");
    }
    return 0;
}
