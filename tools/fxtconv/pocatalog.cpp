#include "tools/fxtconv/pocatalog.h"

#include "encoding/cp1251.h"
#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "document/fxtlines.h"
#include "encoding/lookalikes.h"
#include "document/opendocument.h"
#include "files/bytebuffer.h"
#include "files/platformerror.h"
#include "tools/fxtconv/fxtrows.h"
#include "tools/fxtconv/textrules.h"

#include <gettext-po.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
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
std::jmp_buf g_fatal;

std::string oneLine(const char *text)
{
    std::string s = text ? text : "";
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
    m.line = lineno == static_cast<size_t>(-1) ? 0 : static_cast<int>(lineno);
    m.column = column == static_cast<size_t>(-1) ? 0 : static_cast<int>(column);
    m.message = oneLine(text);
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

// A file that lives in memory only, for the library's calls that take a
// file name.
class MemoryFile
{
public:
    MemoryFile() : m_fd(memfd_create("fxtconv", MFD_CLOEXEC)) {}
    ~MemoryFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

    bool write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    bool readAll(std::string &bytes) const
    {
        struct stat st;
        if (fstat(m_fd, &st) != 0)
            return false;
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = pread(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

void addError(PoResult &r, const std::string &file, LineMessage m)
{
    r.errors.push_back({file, std::move(m)});
}

std::string systemReason()
{
    return std::strerror(errno);
}

// No locals with destructors here: a fatal error jumps back to setjmp.
po_file_t readCatalog(const char *path)
{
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

std::string headerFor(bool isTemplate, const std::string &project)
{
    std::string h = "Project-Id-Version: " + project + "\n";
    if (!isTemplate)
        h += "Language: ru\n";
    h += "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\n"
         "Content-Transfer-Encoding: 8bit\n"
         "X-Generator: fxtconv\n";
    return h;
}

// One message to write: an entry of the original with its translation (or
// none), or an entry only in the translation, written obsolete.
struct MessageSpec
{
    const FxtRow *row = nullptr;
    const FxtRow *translation = nullptr;
    bool obsolete = false;
};

struct CatalogueSpec
{
    std::string header;
    bool isTemplate = false;
    std::string referenceFile;
    std::string translationFile;
    const std::vector<MessageSpec> &messages;
};

// Writes the header and messages [begin, end) as a catalogue into bytes.
// Returns false, with the reason in error, when the library refuses.
bool writeMessages(const CatalogueSpec &spec, size_t begin, size_t end, bool withHeader,
                   std::string &bytes, std::string &error)
{
    useByteWiseMode();
    PoFile file(po_file_create());
    {
        PoIterator it(po_message_iterator(file.get(), nullptr));
        po_message_t header = po_message_create();
        po_message_set_msgid(header, "");
        po_message_set_msgstr(header, spec.header.c_str());
        if (spec.isTemplate)
            po_message_set_fuzzy(header, 1);
        po_message_insert(it.get(), header);
        std::string text;
        for (size_t i = begin; i < end; ++i) {
            const MessageSpec &s = spec.messages[i];
            po_message_t m = po_message_create();
            po_message_set_msgctxt(m, encoding::Cp1251ToUtf8(s.row->name).c_str());
            text = encoding::Cp1251ToUtf8(s.row->text);
            po_message_set_msgid(m, text.c_str());
            if (s.obsolete) {
                po_message_set_msgstr(m, text.c_str());
                po_message_set_comments(m, ("only in " + spec.translationFile + ", line "
                                            + std::to_string(s.row->line) + "\n").c_str());
                po_message_set_obsolete(m, 1);
            } else {
                po_message_set_msgstr(m, s.translation ? encoding::Cp1251ToUtf8(s.translation->text).c_str() : "");
                po_message_add_filepos(m, spec.referenceFile.c_str(), static_cast<size_t>(s.row->line));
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
    if (!written || !collected.errors.empty() || !out.readAll(bytes)) {
        error = collected.errors.empty() ? "the catalogue could not be written"
                                         : collected.errors.front().where.message;
        return false;
    }
    if (!withHeader) {
        // The header is the first entry; a blank line ends it.
        size_t end = bytes.find("\n\n");
        bytes.erase(0, end == std::string::npos ? bytes.size() : end + 2);
    }
    return true;
}

// How many processes share the library's work: it runs one character at a
// time and keeps its state in globals, so big catalogues are cut into parts
// that child processes read or write side by side.
int automaticProcesses(size_t messages)
{
    if (messages < 20000)
        return 1;
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<int>(std::clamp<long>(cores / 2, 1, 6));
}

// Runs work(part, bytes) for parts 0 ... count-1, each in a child process,
// and returns what each put into bytes; false when any part failed or a
// process could not be made (the caller then does the work itself).
bool runInProcesses(int count, const std::function<bool(int, std::string &)> &work,
                    std::vector<std::string> &parts)
{
    std::vector<std::unique_ptr<MemoryFile>> files;
    std::vector<pid_t> children;
    bool good = true;
    std::fflush(nullptr);
    for (int i = 0; i < count && good; ++i) {
        files.push_back(std::make_unique<MemoryFile>());
        if (!files.back()->isOpen()) {
            good = false;
            break;
        }
        pid_t pid = fork();
        if (pid < 0) {
            good = false;
            break;
        }
        if (pid == 0) {
            std::string bytes;
            bool done = work(i, bytes) && files.back()->write(bytes);
            _exit(done ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        good = good && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!good)
        return false;
    parts.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        if (!files[i]->readAll(parts[i]))
            return false;
    return true;
}

// Writes the catalogue in parts side by side: each part holds a share of
// the messages (the obsolete ones in the last), and the parts after the
// first lose their header, so the bytes are those of one write.
bool writeInProcesses(const CatalogueSpec &spec, int count, std::string &bytes)
{
    size_t active = 0;
    while (active < spec.messages.size() && !spec.messages[active].obsolete)
        ++active;
    std::vector<std::string> parts;
    auto work = [&](int part, std::string &out) {
        size_t begin = active * static_cast<size_t>(part) / static_cast<size_t>(count);
        size_t end = part + 1 == count ? spec.messages.size()
                                       : active * static_cast<size_t>(part + 1) / static_cast<size_t>(count);
        std::string error;
        return writeMessages(spec, begin, end, part == 0, out, error);
    };
    if (!runInProcesses(count, work, parts))
        return false;
    bytes.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty())
            continue;
        if (!bytes.empty())
            bytes.push_back('\n');
        bytes += parts[i];
    }
    return true;
}

} // namespace

bool PoCataloguesAvailable()
{
    return true;
}

PoResult ExportPo(const PoExportInput &input)
{
    PoResult result;
    FxtRows original = ReadFxtRows(input.original);
    for (LineMessage &m : original.errors)
        addError(result, input.originalName, std::move(m));
    FxtRows translation;
    if (input.translation) {
        translation = ReadFxtRows(*input.translation);
        for (LineMessage &m : translation.errors)
            addError(result, input.translationName, std::move(m));
    }

    encoding::CyrillicLookAlikes lookAlikes;
    // The display text as it goes into the catalogue; a NUL cannot.
    // U+0000 ends a string of the library, and it keeps U+0004 to separate
    // a context from its msgid: a catalogue carries neither.
    auto prepare = [&](FxtRow &row, const std::string &file) {
        if (input.cyrillic)
            lookAlikes.apply(row.text);
        for (size_t i = 0; i < row.text.size(); ++i)
            if (row.text[i] == '\0' || row.text[i] == '\x04')
                addError(result, file, {row.line, row.textColumn + static_cast<int>(i),
                                        std::string("the text holds the character ")
                                            + (row.text[i] ? "U+0004" : "U+0000")
                                            + " (the font map shows it for a game code), which a "
                                              "PO file cannot hold"});
        size_t eot = row.name.find('\x04');
        if (eot != std::string::npos)
            addError(result, file, {row.line, row.textColumn - static_cast<int>(row.name.size()) - 1
                                                  + static_cast<int>(eot),
                                    "the name holds the character U+0004, which a PO file cannot hold"});
    };
    for (FxtRow &row : original.rows)
        if (!row.name.empty())
            prepare(row, input.originalName);
    for (FxtRow &row : translation.rows)
        if (!row.name.empty())
            prepare(row, input.translationName);
    if (!result.errors.empty())
        return result;

    // The messages in catalogue order: the original's named entries, then
    // the translation's entries that the original lacks.
    std::vector<MessageSpec> messages;
    messages.reserve(original.rows.size() + 1);
    std::vector<bool> matched(translation.rows.size(), false);
    for (const FxtRow &row : original.rows) {
        if (row.name.empty())
            continue; // the editor never saves a row without a name
        MessageSpec m {&row, nullptr, false};
        if (std::optional<size_t> found = translation.find(row.name)) {
            matched[*found] = true;
            m.translation = &translation.rows[*found];
        }
        messages.push_back(m);
    }
    for (size_t i = 0; i < translation.rows.size(); ++i)
        if (!translation.rows[i].name.empty() && !matched[i])
            messages.push_back({&translation.rows[i], nullptr, true});

    CatalogueSpec spec {headerFor(!input.translation, document::FileNameOfPath(input.originalName)), !input.translation,
                        input.originalName, input.translationName, messages};
    int processes = input.processes > 0 ? input.processes : automaticProcesses(messages.size());
    if (processes > 1 && writeInProcesses(spec, processes, result.bytes))
        return result;
    std::string error;
    if (!writeMessages(spec, 0, messages.size(), true, result.bytes, error)) {
        addError(result, "fxtconv", {0, 0, error});
        result.bytes.clear();
    }
    return result;
}

namespace {

// The lines where each message's keywords start, for messages: libgettextpo
// gives no positions. Only the active messages (the header included) are
// listed, in file order, as the library returns them.
struct KeywordLines
{
    std::vector<int> msgctxt, msgid, msgstr;
};

bool startsWithKeyword(std::string_view line, std::string_view keyword)
{
    if (line.substr(0, keyword.size()) != keyword)
        return false;
    if (line.size() == keyword.size())
        return true;
    char next = line[keyword.size()];
    return next == ' ' || next == '\t' || next == '"';
}

KeywordLines scanKeywords(std::string_view po)
{
    KeywordLines k;
    int number = 0;
    size_t start = 0;
    while (start < po.size()) {
        size_t end = po.find('\n', start);
        if (end == std::string_view::npos)
            end = po.size();
        std::string_view line = po.substr(start, end - start);
        ++number;
        if (!line.empty() && line[0] == 'm') {
            if (startsWithKeyword(line, "msgctxt"))
                k.msgctxt.push_back(number);
            else if (startsWithKeyword(line, "msgid"))
                k.msgid.push_back(number);
            else if (startsWithKeyword(line, "msgstr") || line.substr(0, 9) == "msgstr[0]")
                k.msgstr.push_back(number);
        }
        start = end + 1;
    }
    return k;
}

struct PoEntry
{
    std::string name, msgid, msgstr; // UTF-8
    bool translated = false;
    int nameLine = 0, idLine = 0, strLine = 0;
};

bool isUtf8Charset(const char *header)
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
    std::string charset = t.substr(at + 8);
    for (char &c : charset)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!charset.empty() && (charset.back() == ' ' || charset.back() == ';'))
        charset.pop_back();
    return charset == "UTF-8" || charset == "UTF8" || charset == "ASCII" || charset == "US-ASCII"
           || charset == "CHARSET";
}

// Returns whether the name can stand on an FXT line and be read back.
bool isWritableName(std::string_view name)
{
    return !name.empty() && document::LineGivesNameBack(name);
}

} // namespace

namespace {

// A message as the library read it.
struct RawMessage
{
    std::string context, id, str; // UTF-8
    bool hasContext = false, plural = false, obsolete = false, fuzzy = false;
    bool isHeader() const { return !hasContext && id.empty() && !obsolete; }
};

RawMessage rawMessage(po_message_t m)
{
    RawMessage r;
    const char *context = po_message_msgctxt(m);
    r.hasContext = context != nullptr;
    if (context)
        r.context = context;
    r.id = po_message_msgid(m);
    r.str = po_message_msgstr(m);
    r.plural = po_message_msgid_plural(m) != nullptr;
    r.obsolete = po_message_is_obsolete(m);
    r.fuzzy = po_message_is_fuzzy(m);
    return r;
}

// Reads the catalogue's messages in file order through the library.
// Returns false, with its errors in result, when it refuses the file.
bool readMessages(std::string_view po, const std::string &poName, PoResult &result,
                  std::vector<RawMessage> &messages)
{
    useByteWiseMode();
    MemoryFile in;
    if (!in.isOpen() || !in.write(po)) {
        addError(result, poName, {0, 0, "cannot make a file in memory: " + systemReason()});
        return false;
    }
    PoFile file;
    {
        CollectInto collect(poName, result, true);
        file.reset(readCatalog(in.path().c_str()));
    }
    if (!file || !result.errors.empty()) {
        if (result.errors.empty())
            addError(result, poName, {0, 0, "the catalogue could not be read"});
        return false;
    }
    PoIterator it(po_message_iterator(file.get(), nullptr));
    while (po_message_t m = po_next_message(it.get()))
        messages.push_back(rawMessage(m));
    return true;
}

void putString(std::string &out, const std::string &s)
{
    uint32_t size = static_cast<uint32_t>(s.size());
    out.append(reinterpret_cast<const char *>(&size), sizeof size);
    out += s;
}

bool getString(std::string_view &in, std::string &s)
{
    uint32_t size;
    if (in.size() < sizeof size)
        return false;
    std::memcpy(&size, in.data(), sizeof size);
    in.remove_prefix(sizeof size);
    if (in.size() < size)
        return false;
    s.assign(in.substr(0, size));
    in.remove_prefix(size);
    return true;
}

// Reads a big catalogue in parts side by side. It is cut only where a blank
// line is followed by a comment or a keyword, where one message ends and
// the next begins; every part after the first gets a UTF-8 header of its
// own. Returns false when the file is not cut, or when the library refuses
// or warns about any part (the caller then reads it whole, for errors and
// warnings with their lines).
bool readInProcesses(std::string_view po, int count, std::vector<RawMessage> &messages)
{
    if (po.find('\r') != std::string_view::npos)
        return false;
    std::vector<size_t> cuts {0};
    for (int k = 1; k < count; ++k) {
        size_t at = std::max(cuts.back(), po.size() * static_cast<size_t>(k) / static_cast<size_t>(count));
        while ((at = po.find("\n\n", at)) != std::string_view::npos) {
            at += 2;
            if (at < po.size() && (po[at] == '#' || po[at] == 'm'))
                break;
        }
        if (at == std::string_view::npos || at >= po.size())
            break;
        cuts.push_back(at);
    }
    cuts.push_back(po.size());
    const int parts = static_cast<int>(cuts.size()) - 1;
    if (parts < 2)
        return false;
    static const std::string_view header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    auto work = [&](int part, std::string &out) {
        std::string bytes;
        if (part > 0)
            bytes = header;
        bytes += po.substr(cuts[static_cast<size_t>(part)], cuts[static_cast<size_t>(part) + 1] - cuts[static_cast<size_t>(part)]);
        PoResult result;
        std::vector<RawMessage> read;
        // A part's warnings would name the part's lines: the whole file is
        // read again instead, so they name the catalogue's.
        if (!readMessages(bytes, "part", result, read) || !result.warnings.empty())
            return false;
        for (size_t i = part > 0 ? 1 : 0; i < read.size(); ++i) {
            const RawMessage &m = read[i];
            out.push_back(static_cast<char>(m.hasContext | m.plural << 1 | m.obsolete << 2 | m.fuzzy << 3));
            putString(out, m.context);
            putString(out, m.id);
            putString(out, m.str);
        }
        return true;
    };
    std::vector<std::string> results;
    if (!runInProcesses(parts, work, results))
        return false;
    for (const std::string &r : results) {
        std::string_view in = r;
        while (!in.empty()) {
            RawMessage m;
            unsigned flags = static_cast<unsigned char>(in[0]);
            in.remove_prefix(1);
            if (!getString(in, m.context) || !getString(in, m.id) || !getString(in, m.str))
                return false;
            m.hasContext = flags & 1;
            m.plural = flags & 2;
            m.obsolete = flags & 4;
            m.fuzzy = flags & 8;
            messages.push_back(std::move(m));
        }
    }
    return true;
}

} // namespace

PoResult ImportPo(const PoImportInput &input)
{
    PoResult result;
    const std::string &poName = input.poName;
    FxtRows original;
    if (input.original) {
        original = ReadFxtRows(*input.original);
        for (LineMessage &m : original.errors)
            addError(result, input.originalName, std::move(m));
        if (!result.errors.empty())
            return result;
    }

    std::vector<RawMessage> messages;
    int processes = input.processes > 0 ? input.processes : automaticProcesses(input.po.size() / 200);
    if (processes <= 1 || !readInProcesses(input.po, processes, messages)) {
        messages.clear();
        if (!readMessages(input.po, poName, result, messages))
            return result;
    }
    const RawMessage *header = !messages.empty() && messages.front().isHeader() ? &messages.front() : nullptr;
    if (!isUtf8Charset(header ? header->str.c_str() : nullptr)) {
        addError(result, poName, {0, 0, "the catalogue is not in UTF-8; save it as UTF-8"});
        return result;
    }

    // The messages, with the lines of their keywords.
    KeywordLines lines = scanKeywords(input.po);
    std::vector<PoEntry> entries;
    int obsolete = 0;
    {
        size_t index = 0; // among the active messages, the header included
        size_t ctxt = 0;  // next msgctxt line to assign
        for (RawMessage &m : messages) {
            if (m.obsolete) {
                ++obsolete;
                continue;
            }
            size_t k = index++;
            int idLine = k < lines.msgid.size() ? lines.msgid[k] : 0;
            int strLine = k < lines.msgstr.size() ? lines.msgstr[k] : 0;
            int previousId = k > 0 && k - 1 < lines.msgid.size() ? lines.msgid[k - 1] : 0;
            int nameLine = idLine;
            while (ctxt < lines.msgctxt.size() && lines.msgctxt[ctxt] < idLine) {
                if (lines.msgctxt[ctxt] > previousId)
                    nameLine = lines.msgctxt[ctxt];
                ++ctxt;
            }
            if (m.isHeader())
                continue;
            if (m.plural) {
                addError(result, poName, {idLine, 0, "the message has plural forms, which an FXT "
                                                     "file cannot hold"});
                continue;
            }
            if (!m.hasContext) {
                addError(result, poName, {idLine, 0, "the message has no msgctxt, which names "
                                                     "its entry"});
                continue;
            }
            PoEntry e;
            e.name = std::move(m.context);
            e.msgid = std::move(m.id);
            e.msgstr = std::move(m.str);
            e.translated = !e.msgstr.empty() && !m.fuzzy;
            e.nameLine = nameLine;
            e.idLine = idLine;
            e.strLine = strLine;
            entries.push_back(std::move(e));
        }
    }

    // The names, as the editor's table would take them.
    std::vector<std::string> names(entries.size());
    std::vector<bool> nameTaken(entries.size(), false);
    NameRules nameRules;
    std::vector<size_t> takenEntries; // the entry of each name nameRules took
    for (size_t i = 0; i < entries.size(); ++i) {
        const PoEntry &e = entries[i];
        std::vector<encoding::Utf8Problem> problems;
        Utf8ToCp1251Each(e.name, names[i], problems);
        for (encoding::Utf8Problem &p : problems)
            addError(result, poName, {e.nameLine, 0, "msgctxt \"" + e.name + "\": " + p.message});
        if (!problems.empty())
            continue;
        if (!isWritableName(names[i])) {
            addError(result, poName, {e.nameLine, 0, "msgctxt \"" + e.name + "\" cannot be the name "
                                      "of an FXT entry (it is empty, begins in white space, "
                                      "begins a comment, or holds a space or a line break)"});
            continue;
        }
        if (auto refused = nameRules.check(e.nameLine, names[i], 0)) {
            refused->column = 0;
            addError(result, poName, std::move(*refused));
            continue;
        }
        nameTaken[i] = true;
        takenEntries.push_back(i);
    }

    // What is written, in order: the entry's name and where its text is.
    struct Planned
    {
        std::string name;
        const PoEntry *entry = nullptr;  // text from the catalogue
        const FxtRow *fromOriginal = nullptr; // or from the original
    };
    std::vector<Planned> plan;
    if (input.original) {
        std::vector<bool> used(entries.size(), false);
        for (const FxtRow &row : original.rows) {
            if (row.name.empty())
                continue;
            std::optional<size_t> taken = nameRules.find(row.name);
            const size_t i = taken ? takenEntries[*taken] : 0;
            const PoEntry *e = taken ? &entries[i] : nullptr;
            if (e)
                used[i] = true;
            if (e && e->translated)
                plan.push_back({names[i], e, nullptr});
            else if (!input.skipUntranslated)
                plan.push_back({e ? names[i] : row.name, nullptr, &row});
        }
        for (size_t i = 0; i < entries.size(); ++i)
            if (!used[i] && nameTaken[i])
                result.warnings.push_back({poName, {entries[i].nameLine, 0, "\"" + entries[i].name
                                                    + "\" is not in " + input.originalName
                                                    + "; it is not written"}});
    } else {
        for (size_t i = 0; i < entries.size(); ++i)
            if (nameTaken[i] && (entries[i].translated || !input.skipUntranslated))
                plan.push_back({names[i], &entries[i], nullptr});
    }

    // The texts, every character checked; the rows' bytes laid out as the
    // table keeps a file's (name, one space, text), so it takes them whole.
    WritableChars writable;
    std::string rows;
    std::vector<std::pair<size_t, size_t>> rowAt; // start, name size
    rowAt.reserve(plan.size());
    std::string text;
    for (const Planned &p : plan) {
        text.clear();
        std::string file = poName;
        int line = 0;
        if (p.fromOriginal) {
            text = p.fromOriginal->text;
            file = input.originalName;
            line = p.fromOriginal->line;
        } else {
            const std::string &from = p.entry->translated ? p.entry->msgstr : p.entry->msgid;
            line = p.entry->translated ? p.entry->strLine : p.entry->idLine;
            std::vector<encoding::Utf8Problem> problems;
            Utf8ToCp1251Each(from, text, problems);
            for (encoding::Utf8Problem &problem : problems)
                addError(result, poName, {line, problem.column, problem.message + " (in \"" + p.entry->name + "\")"});
        }
        int base = p.fromOriginal ? p.fromOriginal->textColumn : 1;
        std::string where = p.fromOriginal ? "" : " (in \"" + p.entry->name + "\")";
        for (size_t i = 0; i < text.size(); ++i)
            if (!writable(text[i]))
                addError(result, file, {line, base + static_cast<int>(i), UnwritableMessage(text[i]) + where});
        if (result.errors.empty() && !p.name.empty()) {
            rowAt.push_back({rows.size(), p.name.size()});
            rows += p.name;
            rows.push_back(' ');
            rows += text;
        }
    }
    document::DocumentTable table;
    if (result.errors.empty()) {
        files::ByteBuffer bytes(rows.size());
        if (!rows.empty())
            std::memcpy(bytes.data(), rows.data(), rows.size());
        table.adoptBytes(std::move(bytes));
        const char *base = table.adoptedBytes();
        for (size_t i = 0; i < rowAt.size(); ++i) {
            size_t end = i + 1 < rowAt.size() ? rowAt[i + 1].first : rows.size();
            auto [at, nameSize] = rowAt[i];
            table.stageRow({base + at, nameSize}, {base + at + nameSize + 1, end - at - nameSize - 1});
        }
        try {
            table.commitStagedRows(); // the names were checked above
        } catch (const document::NameRefused &e) {
            addError(result, poName, {0, 0, e.what()});
        }
    }
    if (obsolete > 0)
        result.warnings.push_back({poName, {0, 0, std::to_string(obsolete) + " obsolete message"
                                            + (obsolete == 1 ? " is" : "s are")
                                            + " not written (entries that were not in the original)"}});
    if (result.errors.empty())
        result.bytes = document::FxtFileBytes(table);
    return result;
}

} // namespace quillet::fxtconv
