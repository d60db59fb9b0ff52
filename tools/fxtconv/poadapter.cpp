/*
 * Passes PO catalogues through libgettextpo, which works on named files, by way of files in
 * memory. Reading parses such a file and copies its messages out; writing builds a catalogue, has
 * the library write it and reads the bytes back. During either library call a CollectInto points
 * g_collector at a result, where the error handlers put their reports, and a fatal report jumps
 * back to readCatalog or writeCatalog. The collector and the jump buffer are globals, so a process
 * can run one such call at a time.
 */
#include "tools/fxtconv/poadapter.h"

#include "tools/fxtconv/memoryfile.h"

#include <gettext-po.h>

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quillet::fxtconv {

namespace {

// libgettextpo reports through plain function pointers, so the messages of
// the one call in progress are collected here.
struct Collector
{
    std::string file;
    std::vector<FileMessage> *errors = nullptr;
    std::vector<FileMessage> *warnings = nullptr;
};

Collector *g_collector = nullptr;
// Set by readCatalog or writeCatalog right before the library call, and valid only until that
// function returns, as longjmp needs its stack frame.
std::jmp_buf g_fatal;

std::string oneLine(const char *text)
{
    std::string s = text ? text : "";
    // Trailing line breaks go first, or they would end up as spaces: "a\nb\n" becomes "a b".
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    for (char &c : s)
        if (c == '\n')
            c = ' ';
    return s;
}

void record(int severity, size_t lineno, size_t column, const char *text)
{
    if (!g_collector)
        return;
    LineMessage m;
    // The library gives size_t -1 for an unknown position; 0 stands for that in LineMessage.
    m.line = lineno == static_cast<size_t>(-1) ? 0 : static_cast<int>(lineno);
    m.column = column == static_cast<size_t>(-1) ? 0 : static_cast<int>(column);
    m.message = oneLine(text);
    // Whatever is not a warning counts as an error, so a report that is not fatal still makes the
    // read or write fail afterwards.
    auto *to = severity == PO_SEVERITY_WARNING ? g_collector->warnings : g_collector->errors;
    if (to)
        to->push_back({g_collector->file, std::move(m)});
}

void xerror(int severity, po_message_t, const char *, size_t lineno, size_t column, int,
            const char *text)
{
    record(severity, lineno, column, text);
    // A fatal error must not return into the library.
    if (severity == PO_SEVERITY_FATAL_ERROR)
        std::longjmp(g_fatal, 1);
}

// Takes a report about two places; both are recorded before a fatal one jumps away.
void xerror2(int severity, po_message_t, const char *, size_t lineno1, size_t column1, int,
             const char *text1, po_message_t, const char *, size_t lineno2, size_t column2, int,
             const char *text2)
{
    record(severity, lineno1, column1, text1);
    record(severity, lineno2, column2, text2);
    if (severity == PO_SEVERITY_FATAL_ERROR)
        std::longjmp(g_fatal, 1);
}

const po_xerror_handler kHandler = {xerror, xerror2};

// Directs reports into result while the object lives. g_collector points into the object, and the
// destructor sets it to null, not to an earlier collector, so two must not be nested. Without
// keepWarnings the null pointer makes record drop warnings.
class CollectInto
{
public:
    CollectInto(const std::string &file, PoResult &result, bool keepWarnings)
        : m_collector {file, &result.errors, keepWarnings ? &result.warnings : nullptr}
    {
        g_collector = &m_collector;
    }
    ~CollectInto() { g_collector = nullptr; }

private:
    Collector m_collector;
};

// The library reads and writes multibyte text one character at a time
// through iconv, which triples its run time. UTF-8 needs no such care (no
// byte of a multibyte sequence is a quote or a backslash), so the byte-wise
// mode that gettext's OLD_PO_FILE_INPUT and OLD_PO_FILE_OUTPUT switch on
// reads and writes the same catalogues; we only read and write UTF-8.
void useByteWiseMode()
{
    setenv("OLD_PO_FILE_INPUT", "1", 1);
    setenv("OLD_PO_FILE_OUTPUT", "1", 1);
}

std::string systemReason()
{
    return std::strerror(errno);
}

// No locals with destructors here: a fatal error jumps back to setjmp.
po_file_t readCatalog(const char *path)
{
    // setjmp gives 0 at first and 1 after a handler's longjmp, so a fatal error reaches the caller
    // as a null catalogue.
    if (setjmp(g_fatal) != 0)
        return nullptr;
    return po_file_read(path, &kHandler);
}

bool writeCatalog(po_file_t file, const char *path)
{
    if (setjmp(g_fatal) != 0)
        return false;
    return po_file_write(file, path, &kHandler) != nullptr;
}

struct PoFileDeleter
{
    void operator()(po_file_t f) const { po_file_free(f); }
};
using PoFile = std::unique_ptr<std::remove_pointer_t<po_file_t>, PoFileDeleter>;

struct IteratorDeleter
{
    void operator()(po_message_iterator_t it) const { po_message_iterator_free(it); }
};
using PoIterator = std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, IteratorDeleter>;

// Copies the strings, since the library's belong to the catalogue, which ReadPoMessages frees when
// it returns.
PoMessage messageOf(po_message_t m)
{
    PoMessage r;
    const char *context = po_message_msgctxt(m);
    // No msgctxt and an empty msgctxt differ: only a message without one can be the header.
    r.hasContext = context != nullptr;
    if (context)
        r.context = context;
    r.id = po_message_msgid(m);
    r.str = po_message_msgstr(m);
    r.plural = po_message_msgid_plural(m) != nullptr;
    r.obsolete = po_message_is_obsolete(m);
    r.fuzzy = po_message_is_fuzzy(m);
    if (const char *comments = po_message_comments(m))
        r.comments = comments;
    if (const char *previous = po_message_prev_msgid(m)) {
        r.hasPrevious = true;
        r.previousId = previous;
    }
    return r;
}

} // namespace

bool PoCataloguesAvailable()
{
    return true;
}

bool ReadPoMessages(std::string_view po, const std::string &poName, PoResult &result,
                    std::vector<PoMessage> &messages)
{
    useByteWiseMode();
    MemoryFile in;
    if (!in.isOpen() || !in.write(po)) {
        result.addError(poName, {0, 0, "cannot make a file in memory: " + systemReason()});
        return false;
    }
    PoFile file;
    {
        CollectInto collect(poName, result, true);
        // The path string is a temporary of this frame, which the jump does not skip, so it is
        // still destroyed after a fatal error.
        file.reset(readCatalog(in.path().c_str()));
    }
    // The library can return a catalogue and still have reported errors. Errors already in result
    // refuse the file too, so it must come in without them.
    if (!file || !result.errors.empty()) {
        if (result.errors.empty())
            result.addError(poName, {0, 0, "the catalogue could not be read"});
        return false;
    }
    // Declared after file, so the iterator is freed before the catalogue it walks.
    PoIterator it(po_message_iterator(file.get(), nullptr));
    while (po_message_t m = po_next_message(it.get()))
        messages.push_back(messageOf(m));
    return true;
}

bool IsUtf8Header(const char *header)
{
    if (!header)
        return true; // no header: the library reads the bytes as they are
    char *type = po_header_field(header, "Content-Type");
    if (!type)
        return true;
    std::string t = type;
    free(type);
    size_t at = t.find("charset=");
    if (at == std::string::npos)
        return true;
    // 8 is the length of "charset=": "text/plain; charset=utf-8;" leaves "utf-8;", which ends as
    // "UTF-8".
    std::string charset = t.substr(at + 8);
    for (char &c : charset)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!charset.empty() && (charset.back() == ' ' || charset.back() == ';'))
        charset.pop_back();
    // ASCII bytes are valid UTF-8 as they stand, and CHARSET is the placeholder gettext's tools
    // leave in a new template.
    return charset == "UTF-8" || charset == "UTF8" || charset == "ASCII" || charset == "US-ASCII"
           || charset == "CHARSET";
}

bool WritePoMessages(const PoOutCatalogue &catalogue, size_t begin, size_t end, bool withHeader,
                     std::string &bytes, std::string &error)
{
    useByteWiseMode();
    PoFile file(po_file_create());
    {
        PoIterator it(po_message_iterator(file.get(), nullptr));
        po_message_t header = po_message_create();
        po_message_set_msgid(header, "");
        po_message_set_msgstr(header, catalogue.header.c_str());
        if (catalogue.fuzzyHeader)
            po_message_set_fuzzy(header, 1);
        // The iterator moves past what it inserts, so the header stays first and the messages
        // follow in index order; the catalogue then owns them.
        po_message_insert(it.get(), header);
        // One object serves all rounds, so message(i, out) must set or clear each field, or a
        // value of the message before stays.
        PoOutMessage out;
        for (size_t i = begin; i < end; ++i) {
            catalogue.message(i, out);
            po_message_t m = po_message_create();
            // Set even when empty, which keeps a message with an empty id apart from the header.
            po_message_set_msgctxt(m, out.context.c_str());
            po_message_set_msgid(m, out.id.c_str());
            po_message_set_msgstr(m, out.str.c_str());
            if (!out.comment.empty())
                po_message_set_comments(m, out.comment.c_str());
            // An obsolete message keeps its texts and comment; its reference, fuzzy flag and
            // previous id are ignored.
            if (out.obsolete) {
                po_message_set_obsolete(m, 1);
            } else {
                if (out.referenceLine > 0)
                    po_message_add_filepos(m, catalogue.referenceFile.c_str(),
                                           static_cast<size_t>(out.referenceLine));
                if (out.fuzzy)
                    po_message_set_fuzzy(m, 1);
                if (out.previousId)
                    po_message_set_prev_msgid(m, out.previousId->c_str());
            }
            po_message_insert(it.get(), m);
        }
    }
    MemoryFile out;
    if (!out.isOpen()) {
        error = "cannot make a file in memory: " + systemReason();
        return false;
    }
    PoResult collected;
    bool written;
    {
        CollectInto collect("fxtconv", collected, false);
        written = writeCatalog(file.get(), out.path().c_str());
    }
    // The bytes are read back only after a write without errors. A failed readAll leaves no
    // report, so it gets the general wording.
    if (!written || !collected.errors.empty() || !out.readAll(bytes)) {
        error = collected.errors.empty() ? "the catalogue could not be written"
                                         : collected.errors.front().where.message;
        return false;
    }
    // With the blank line found at 120, 122 bytes go and the first message starts at 0. When begin
    // equals end the header stands alone, no blank line is found, and bytes becomes empty.
    if (!withHeader) {
        // The header is the first entry; a blank line ends it.
        size_t headerEnd = bytes.find("\n\n");
        bytes.erase(0, headerEnd == std::string::npos ? bytes.size() : headerEnd + 2);
    }
    return true;
}

} // namespace quillet::fxtconv
