// po export: an FXT original and its translation as a PO catalogue.

#include "tools/fxtconv/pocatalog.h"

#include "document/opendocument.h"
#include "encoding/cp1251.h"
#include "encoding/lookalikes.h"
#include "tools/fxtconv/fxtrows.h"
#include "tools/fxtconv/poadapter.h"
#include "tools/fxtconv/postates.h"
#include "tools/fxtconv/processpool.h"

namespace quillet::fxtconv {

namespace {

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

// Reads an FXT file's rows; what the editor refuses goes to result, and a
// NUL that ends the file's text is a warning there.
FxtRows readRows(std::string_view bytes, const std::string &file, PoResult &result)
{
    FxtRows rows = ReadFxtRows(bytes);
    for (LineMessage &m : rows.errors)
        result.addError(file, std::move(m));
    if (std::optional<LineMessage> stop = NulStopMessage(bytes))
        result.warnings.push_back({file, std::move(*stop)});
    return rows;
}

// Makes each named row's text the one that goes into the catalogue (with
// Cyrillic look-alikes when asked); a character that a catalogue cannot
// carry is an error. U+0000 ends a string of the library, and it keeps
// U+0004 to separate a context from its msgid.
void prepareTexts(FxtRows &rows, const std::string &file, bool cyrillic, PoResult &result)
{
    encoding::CyrillicLookAlikes lookAlikes;
    for (FxtRow &row : rows.rows) {
        if (row.name.empty())
            continue;
        if (cyrillic)
            lookAlikes.apply(row.text);
        for (size_t i = 0; i < row.text.size(); ++i)
            if (row.text[i] == '\0' || row.text[i] == '\x04')
                result.addError(file, {row.line, row.textColumn + static_cast<int>(i),
                                       std::string("the text holds the character ")
                                           + (row.text[i] ? "U+0004" : "U+0000")
                                           + " (the font map shows it for a game code), which a "
                                             "PO file cannot hold"});
        size_t eot = row.name.find('\x04');
        if (eot != std::string::npos)
            result.addError(file, {row.line, row.textColumn - static_cast<int>(row.name.size()) - 1
                                                 + static_cast<int>(eot),
                                   "the name holds the character U+0004, which a PO file cannot hold"});
    }
}

// Returns the messages in catalogue order: the original's named entries,
// each with the translation's entry of its name, then the translation's
// entries that the original lacks.
std::vector<MessageSpec> messagesOf(const FxtRows &original, const FxtRows &translation)
{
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
    return messages;
}

// Writes the catalogue in parts side by side: each part holds a share of
// the messages (the obsolete ones in the last), and the parts after the
// first lose their header, so the bytes are those of one write.
bool writeInProcesses(const PoOutCatalogue &catalogue, const std::vector<MessageSpec> &messages, int count,
                      std::string &bytes)
{
    size_t active = 0;
    while (active < messages.size() && !messages[active].obsolete)
        ++active;
    std::vector<std::string> parts;
    auto work = [&](int part, std::string &out) {
        size_t begin = active * static_cast<size_t>(part) / static_cast<size_t>(count);
        size_t end = part + 1 == count ? messages.size()
                                       : active * static_cast<size_t>(part + 1) / static_cast<size_t>(count);
        std::string error;
        return WritePoMessages(catalogue, begin, end, part == 0, out, error);
    };
    if (!RunInProcesses(count, work, parts))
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

PoResult ExportPo(const PoExportInput &input)
{
    PoResult result;
    FxtRows original = readRows(input.original, input.originalName, result);
    FxtRows translation;
    if (input.translation)
        translation = readRows(*input.translation, input.translationName, result);
    prepareTexts(original, input.originalName, input.cyrillic, result);
    prepareTexts(translation, input.translationName, input.cyrillic, result);
    if (!result.errors.empty())
        return result;

    const std::vector<MessageSpec> messages = messagesOf(original, translation);
    PoOutCatalogue catalogue;
    catalogue.header = headerFor(!input.translation, document::FileNameOfPath(input.originalName));
    catalogue.fuzzyHeader = !input.translation;
    catalogue.referenceFile = input.originalName;
    encoding::CyrillicLookAlikes lookAlikes;
    catalogue.message = [&](size_t i, PoOutMessage &out) {
        const MessageSpec &s = messages[i];
        out.context = encoding::Cp1251ToUtf8(s.row->name);
        out.id = encoding::Cp1251ToUtf8(s.row->text);
        out.obsolete = s.obsolete;
        if (s.obsolete) {
            out.str = out.id;
            out.fuzzy = false;
            out.previousId.reset();
            out.comment = "only in " + input.translationName + ", line " + std::to_string(s.row->line) + "\n";
            return;
        }
        out.str = s.translation ? encoding::Cp1251ToUtf8(s.translation->text) : std::string();
        out.referenceLine = s.row->line;
        const document::RowStateView state =
            input.states ? input.states->state(s.row->name) : document::RowStateView {};
        std::optional<std::string> previous;
        if (state.source) {
            std::string text(*state.source);
            if (input.cyrillic)
                lookAlikes.apply(text);
            // A string of the library ends at U+0000 and keeps U+0004 for itself.
            if (text.find_first_of(std::string_view("\0\x04", 2)) == std::string::npos)
                previous = encoding::Cp1251ToUtf8(text);
        }
        PutRowState(out, s.row->text,
                    s.translation ? std::optional<std::string_view>(s.translation->text) : std::nullopt, state,
                    std::move(previous));
    };
    int processes = input.processes > 0 ? input.processes : AutomaticProcesses(messages.size());
    if (processes > 1 && writeInProcesses(catalogue, messages, processes, result.bytes))
        return result;
    std::string error;
    if (!WritePoMessages(catalogue, 0, messages.size(), true, result.bytes, error)) {
        result.addError("fxtconv", {0, 0, error});
        result.bytes.clear();
    }
    return result;
}

} // namespace quillet::fxtconv
