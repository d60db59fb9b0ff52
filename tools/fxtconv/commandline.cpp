/*
 * Carries out one run of the command-line tool: converting FXT files to and from text, exchanging
 * them with PO and TMX, updating a translation to a new source, or checking files. parseArguments
 * fills one Options and tests it against the option table before any file is read; RunFxtconv then
 * loads the font map and hands the options to the function of the command. A converting command
 * reports the errors it finds and writes its result only when there are none, while check prints
 * findings and goes on to the next file. Helpers that fail print their own message, so their
 * callers only pass the exit status on.
 */
#include "tools/fxtconv/commandline.h"

#include "document/fxtfile.h"
#include "document/opendocument.h"
#include "document/rowedits.h"
#include "document/statefile.h"
#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "files/settingsfolders.h"
#include "files/textfile.h"
#include "translation/sourceupdate.h"
#include "tools/fxtconv/fxtchecker.h"
#include "tools/fxtconv/fxtconverter.h"
#include "tools/fxtconv/pocatalog.h"
#include "tools/fxtconv/sourcecheck.h"
#include "tools/fxtconv/tmxexport.h"
#include "tools/fxtconv/spellingcheck.h"
#include "tools/fxtconv/glossarycheck.h"
#include "translation/glossary.h"
#include "translation/glossaryfile.h"
#include "spelling/spellchecker.h"
#include "spelling/spelldictionary.h"
#include "spelling/userwords.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>

namespace quillet::fxtconv {

namespace {

// What one command line asks for. An unset optional means that the option was not given, and a
// false flag means the same, which is how checkOptionsOfCommand finds misplaced options.
// parseArguments fills the struct, and the command functions only read it.
struct Options
{
    std::string command; // "po export" and "po import" for the catalogue commands
    std::optional<std::string> fontMap;
    std::optional<std::string> output;
    std::optional<std::string> translation; // po export
    std::optional<std::string> original;    // po import
    std::optional<std::string> untranslated; // po import: "original" or "skip"
    std::optional<std::string> source;       // check: the original to compare with
    std::optional<std::string> checks;       // check --source: the kinds of check, "all" or "none"
    std::optional<std::string> lengthShare;  // check --source: the length check's share in percent
    // The arguments that are neither options nor the command, in the order given. Their meaning
    // goes by position: update, for one, takes the old source, the new source and the translation.
    // While parsing, the second word of a two-word command also passes through here.
    std::vector<std::string> inputs;
    bool help = false;
    bool text = false;     // check reads UTF-8 text as encode does
    bool notes = false;    // check also lists look-alike notes
    bool cyrillic = false; // decode, po export: Cyrillic look-alikes in Russian words
    bool removeGone = false; // update: remove the entries the new source lacks
    bool spelling = false; // check also lists misspelt words
    std::optional<std::string> glossary; // check --source: the glossary of agreed terms
};

// The options: their spellings, what each sets (a flag, or a value: a file,
// or one of words), and the commands that take it (none: every command).
struct OptionSpec
{
    std::vector<std::string> spellings; // the long one last
    // A row sets exactly one of flag and value; code that finds flag null uses value without a
    // further test. Both point to members, so one shared table serves any Options object.
    bool Options::*flag = nullptr;
    std::optional<std::string> Options::*value = nullptr;
    // Full command names, such as "po export" and not "po", since they are compared after the two
    // words have been joined.
    std::vector<std::string> commands;
    // The values allowed when the option takes a word; when empty, setOption does not restrict the
    // value.
    std::vector<std::string> words;
    const char *takes = "a file"; // what a value option needs

    const std::string &name() const { return spellings.back(); }
    // A flag counts as given when it is true, a value option when its optional is set.
    bool given(const Options &o) const { return flag ? o.*flag : (o.*value).has_value(); }
};

// Checked against the command in this order, the first misplaced one reported.
const std::vector<OptionSpec> &optionTable()
{
    // Rows fill OptionSpec by position: spellings, flag, value, commands, words, takes. A row that
    // stops before takes keeps the default "a file". The row of -o lists no commands and so fits
    // all of them here; check, which writes no file, turns it down by a rule of its own in
    // checkOptionsOfCommand.
    static const std::vector<OptionSpec> table {
        {{"--font-map"}, nullptr, &Options::fontMap, {}, {}},
        {{"-o", "--output"}, nullptr, &Options::output, {}, {}},
        {{"-h", "--help"}, &Options::help, nullptr, {}, {}},
        {{"--text"}, &Options::text, nullptr, {"check"}, {}},
        {{"--notes"}, &Options::notes, nullptr, {"check"}, {}},
        {{"--source"}, nullptr, &Options::source, {"check"}, {}},
        {{"--checks"}, nullptr, &Options::checks, {"check"}, {}, "a list of checks"},
        {{"--length-share"}, nullptr, &Options::lengthShare, {"check"}, {}, "a number"},
        {{"--spelling"}, &Options::spelling, nullptr, {"check"}, {}},
        {{"--glossary"}, nullptr, &Options::glossary, {"check"}, {}},
        {{"--cyrillic"}, &Options::cyrillic, nullptr, {"decode", "po export"}, {}},
        {{"--translation"}, nullptr, &Options::translation, {"po export"}, {}},
        {{"--original"}, nullptr, &Options::original, {"po import"}, {}},
        {{"--untranslated"}, nullptr, &Options::untranslated, {"po import"}, {"original", "skip"}},
        {{"--remove-gone"}, &Options::removeGone, nullptr, {"update"}, {}},
    };
    return table;
}

// Returns the option args[i] spells, with spelled set to the spelling, or
// nullptr. A value option also matches "--name=VALUE".
const OptionSpec *findOption(const std::string &arg, std::string &spelled)
{
    // The inline form needs a value option and a spelling longer than two characters:
    // "--output=a.fxt" matches, while "-o=a.fxt" and "--text=1" do not and end up as unknown
    // options. The "=" belongs to the prefix compared, so "--sources" is not taken for --source.
    // Calling rfind with position 0 tests the start of the argument only.
    for (const OptionSpec &o : optionTable())
        for (const std::string &s : o.spellings)
            if (arg == s || (o.value && s.size() > 2 && arg.rfind(s + "=", 0) == 0)) {
                // The caller needs the spelling used, not just the option: setOption cuts its
                // length off the argument to find an inline value, and messages repeat what the
                // user typed.
                spelled = s;
                return &o;
            }
    return nullptr;
}

// Sets option o, spelled, from args[i] (and args[i + 1] for a value not
// given inline, i then moving on). Returns an empty string, or what is
// wrong.
std::string setOption(const OptionSpec &o, const std::string &spelled, const std::vector<std::string> &args, size_t &i,
                      Options &options)
{
    // A flag takes nothing from the arguments that follow, and giving it twice changes nothing.
    if (o.flag) {
        options.*o.flag = true;
        return {};
    }
    std::optional<std::string> &into = options.*o.value;
    // Empty when the argument is the bare spelling. "--output=a.fxt" leaves "=a.fxt", from which
    // the value is taken without its first character; "--output=" leaves "=" alone, which gives an
    // empty value and is refused.
    const std::string inlined = args[i].substr(spelled.size()); // "=FILE"
    std::string problem;
    if (!inlined.empty()) {
        into = inlined.substr(1);
        if (into->empty())
            problem = "option " + spelled + " needs " + o.takes;
    } else if (i + 1 < args.size()) {
        // The next argument is taken as it stands, even when it begins with "-": "-o --text" names
        // a file "--text". Moving i on keeps parseArguments from reading the value again as an
        // input. When an option is repeated, the last value stays.
        into = args[++i];
    } else {
        problem = "option " + spelled + " needs " + o.takes;
    }
    // A missing value can leave into unset, so problem is tested before *into is read. Either way
    // the message becomes one that lists the words: "--untranslated=keep" gives --untranslated
    // takes "original" or "skip".
    if (!o.words.empty() && (!problem.empty() || std::find(o.words.begin(), o.words.end(), *into) == o.words.end())) {
        // It takes a word, not a file.
        problem = o.name() + " takes";
        for (size_t w = 0; w < o.words.size(); ++w)
            problem += (w == 0 ? " \"" : " or \"") + o.words[w] + "\"";
    }
    return problem;
}

// Returns what is wrong with the options given for the command, or an
// empty string.
std::string checkOptionsOfCommand(const Options &options)
{
    const std::string &c = options.command;
    // One pass over the table covers which command an option belongs to; the rules after it tie
    // options to each other and to the number of inputs. Only the first problem is returned.
    for (const OptionSpec &o : optionTable()) {
        // Passes over an option that takes any command, was not given, or lists this command. What
        // is left is misplaced: --cyrillic with encode gives "--cyrillic is an option of decode
        // and po export only".
        if (o.commands.empty() || !o.given(options)
            || std::find(o.commands.begin(), o.commands.end(), c) != o.commands.end())
            continue;
        std::string list;
        for (const std::string &command : o.commands)
            list += (list.empty() ? "" : " and ") + command;
        return o.name() + " is an option of " + list + " only";
    }
    if (c == "check") {
        if (options.output)
            return "check writes no file; -o is not allowed";
        if (options.inputs.empty())
            return "check needs at least one file";
        if (options.source && options.text)
            return "--source compares FXT files; it cannot be used with --text";
        // Both options only set up the comparison with the original, so without --source they
        // would have no effect. When both are given, the message names --checks.
        if ((options.checks || options.lengthShare) && !options.source)
            return std::string(options.checks ? "--checks" : "--length-share") + " needs --source";
        if (options.spelling && options.text)
            return "--spelling checks FXT files; it cannot be used with --text";
        // runCheck counts on this rule: glossary findings are matched against the original's
        // bytes, and they are put in line order by the sort that runs only with --source.
        if (options.glossary && !options.source)
            return "--glossary needs --source";
    } else if (c == "tmx export") {
        // runTmxExport reads inputs[0] and inputs[1] without a test of its own, so the number must
        // be settled here.
        if (options.inputs.size() != 2)
            return "tmx export needs the original and its translation";
    } else if (c == "update") {
        // runUpdate uses inputs[0] to inputs[2] and the output name unchecked, so both this test
        // and the next one must pass before it is called.
        if (options.inputs.size() != 3)
            return "update needs three files: OLD-SOURCE NEW-SOURCE TRANSLATION";
        if (!options.output)
            return "update writes a file and its row states beside it; name it with -o";
        // The three inputs are opened by their paths, and runUpdate is not even handed the input
        // stream.
        if (std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end())
            return "update reads files; standard input cannot be one";
    } else if (options.inputs.size() != 1) {
        // Covers decode, encode, po export and po import, whose functions take inputs.front()
        // unchecked. The other file of a PO command comes through --translation or --original, not
        // as a second input.
        return c + " needs exactly one input file";
    }
    return {};
}

// Fills options from args. Returns an empty string, or what is wrong.
std::string parseArguments(const std::vector<std::string> &args, Options &options)
{
    bool onlyFiles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // A lone "-" stands for standard input and an empty argument is no option, so both are
        // kept as names. The first name is the command wherever it stands: "--text check a.txt"
        // means the same as "check --text a.txt".
        if (onlyFiles || a == "-" || a.empty() || a[0] != '-') {
            if (options.command.empty())
                options.command = a;
            else
                options.inputs.push_back(a);
            continue;
        }
        if (a == "--") {
            // From here on a name that begins with "-" can be given as an input, as in "decode --
            // -a.fxt".
            onlyFiles = true;
            continue;
        }
        std::string spelled;
        const OptionSpec *o = findOption(a, spelled);
        if (!o)
            return "unknown option " + a;
        // i goes in by reference, because a value that stands in an argument of its own must be
        // skipped by this loop.
        if (std::string problem = setOption(*o, spelled, args, i, options); !problem.empty())
            return problem;
    }
    // Help takes precedence over a missing or unknown command and over misplaced options, but not
    // over an unknown option or a missing value, which have already returned from the loop.
    if (options.help)
        return {};
    if (options.command.empty())
        return "no command given";
    // The second word of a catalogue command has landed in inputs: "po export a.fxt" arrives as
    // "po" with {"export", "a.fxt"} and becomes "po export" with {"a.fxt"}. This must come before
    // checkOptionsOfCommand, since the option table and the tests on the number of inputs expect
    // the joined name.
    if (options.command == "po") {
        if (options.inputs.empty())
            return "po needs export or import";
        if (options.inputs.front() != "export" && options.inputs.front() != "import")
            return "unknown command po " + options.inputs.front();
        options.command += " " + options.inputs.front();
        options.inputs.erase(options.inputs.begin());
    } else if (options.command == "tmx") {
        if (options.inputs.empty() || options.inputs.front() != "export")
            return options.inputs.empty() ? "tmx needs export" : "unknown command tmx " + options.inputs.front();
        options.command += " export";
        options.inputs.erase(options.inputs.begin());
    }
    const std::string &c = options.command;
    // A new command has to be added here, given its number of inputs in checkOptionsOfCommand and
    // dispatched in RunFxtconv, where a name that matches no test runs check.
    if (c != "decode" && c != "encode" && c != "check" && c != "po export" && c != "po import" && c != "tmx export"
        && c != "update")
        return "unknown command " + c;
    return checkOptionsOfCommand(options);
}

// Turns what GXT2Rus reports into this tool's own message lines, errors and messages alike. It
// keeps a reference to the stream, which must outlive it.
class StderrReporter : public GXT2Rus::Reporter
{
public:
    explicit StderrReporter(std::ostream &err) : m_err(err) {}
    void showError(const std::string &message) override { m_err << "fxtconv: " << message << '\n'; }
    void showMessage(const std::string &message) override { m_err << "fxtconv: " << message << '\n'; }

private:
    std::ostream &m_err;
};

// Loads the font map named on the command line, or the editor's "FONTS.dtf"
// (beside the program, or for an installed program the user's own or the
// shipped one). Returns false, after reporting, when it cannot be read.
bool loadFontMap(const Options &options, std::ostream &err)
{
    // The map is not returned but loaded into GXT2Rus, for the command functions to find there.
    // The folder is worked out even when a map is named, because value_or needs its fallback; path
    // then serves the messages in both cases.
    const std::string folder = files::FontMapFolder(files::ProgramSettingsLayout());
    std::string path = options.fontMap.value_or(folder + "FONTS.dtf");
    // A map named by the user is read here, so the message can give the reason a read failed. The
    // default one is loaded from its folder by GXT2Rus, whose own reports are sent to err
    // meanwhile.
    if (options.fontMap) {
        std::string bytes, reason;
        if (files::ReadFileBytes(path, bytes, &reason) != files::ReadStatus::Ok) {
            err << "fxtconv: Cannot open file \"" << path << "\". " << reason << '\n';
            return false;
        }
        GXT2Rus::LoadFontMapFromBytes(bytes);
    } else {
        StderrReporter reporter(err);
        // reporter is a local object, so the previous one is put back before the result is looked
        // at; an early return in between would leave GXT2Rus pointing at an object that is gone.
        GXT2Rus::Reporter *previous = GXT2Rus::SetReporter(&reporter);
        bool loaded = GXT2Rus::LoadFontMap(folder);
        GXT2Rus::SetReporter(previous);
        if (!loaded) {
            err << "fxtconv: cannot read the font map \"" << path << "\"\n";
            return false;
        }
    }
    // The editor takes such a map and says the same at its start-up.
    if (std::string lost = GXT2Rus::CodesLostText(path); !lost.empty()) {
        lost[0] = 't'; // "The font map ..." within the line
        err << "fxtconv: warning: " << lost << '\n';
    }
    return true;
}

std::string displayName(const std::string &input)
{
    return input == "-" ? "<stdin>" : input;
}

// Reads an input file, or standard input for "-". Returns false, after
// reporting, when it cannot be read.
bool readInput(const std::string &input, std::istream &in, std::string &bytes, std::ostream &err)
{
    // Standard input is taken up to its end. Reaching the end is the normal case, so only bad()
    // counts as a failure, and empty input is passed on as empty bytes.
    if (input == "-") {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            err << "fxtconv: cannot read standard input\n";
            return false;
        }
        return true;
    }
    try {
        bytes = files::ReadFileOrThrow(input);
        return true;
    } catch (const files::PlatformError &e) {
        err << "fxtconv: " << e.what() << '\n';
        return false;
    }
}

void report(std::ostream &to, const std::string &file, const std::vector<LineMessage> &messages)
{
    for (const LineMessage &m : messages)
        to << FormatLineMessage(file, m) << '\n';
}

// Writes the result that bytes hands out to the -o file (a regular file the
// safe way, a pipe or a device directly), or to out. Returns false, after
// reporting, when it cannot be written.
bool writeResult(const Options &options, const files::ByteSource &bytes, std::ostream &out, std::ostream &err)
{
    // Each call of bytes hands out the next piece, and an empty piece ends the result, so a source
    // must not return one midway. A stream that has failed stays failed, so the single test after
    // the flush covers every write, including data still buffered until then.
    if (!options.output) {
        for (std::string_view piece = bytes(); !piece.empty(); piece = bytes())
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        out.flush();
        if (!out) {
            err << "fxtconv: cannot write standard output\n";
            return false;
        }
        return true;
    }
    try {
        files::WriteOutputFile(*options.output, bytes);
        return true;
    } catch (const files::PlatformError &e) {
        err << "fxtconv: " << e.what() << '\n';
        return false;
    }
}

// For a result that is already whole in memory: wraps it as a source of one piece, so both forms
// share the same writing and error handling.
bool writeResult(const Options &options, const std::string &bytes, std::ostream &out, std::ostream &err)
{
    return writeResult(options, files::OnePiece(bytes), out, err);
}

// Runs in two stages: the decoding first yields its errors, and only a file without any gets as
// far as writeResult. A refused file therefore leaves an existing -o file alone.
int runDecode(const Options &options, std::istream &in, std::ostream &out, std::ostream &err)
{
    const std::string &input = options.inputs.front();
    std::string bytes;
    if (!readInput(input, in, bytes, err))
        return ExitFailure;
    DecodeOptions decodeOptions;
    decodeOptions.cyrillic = options.cyrillic;
    // The text goes out a piece at a time once every name has passed: the
    // file and its text are never held at once.
    FxtDecoding decoding(bytes, decodeOptions);
    report(err, displayName(input), decoding.errors());
    if (!decoding.errors().empty())
        return ExitFindings;
    // Works on a copy, because the word goes in front of the message before FormatLineMessage adds
    // file and line, which gives "FILE:LINE: warning: ...". Warnings go to err, so they never mix
    // with text written to standard output.
    std::vector<LineMessage> warnings = decoding.warnings();
    for (LineMessage &m : warnings)
        m.message = "warning: " + m.message;
    report(err, displayName(input), warnings);
    // The lambda refers to the local decoding. That holds because writeResult draws every piece
    // before it returns.
    return writeResult(options, [&decoding] { return decoding.next(); }, out, err) ? ExitOk : ExitFailure;
}

// The counterpart of runDecode with the same two stages: every error is listed and the run ends
// with ExitFindings, or the FXT bytes are drawn piece by piece into the output. There are no
// warnings on this side.
int runEncode(const Options &options, std::istream &in, std::ostream &out, std::ostream &err)
{
    const std::string &input = options.inputs.front();
    std::string bytes;
    if (!readInput(input, in, bytes, err))
        return ExitFailure;
    // The file goes out a piece at a time once every line has passed: the
    // text and the file are never held at once.
    TextEncoding encoding(bytes);
    report(err, displayName(input), encoding.errors());
    if (!encoding.errors().empty())
        return ExitFindings;
    return writeResult(options, [&encoding] { return encoding.next(); }, out, err) ? ExitOk : ExitFailure;
}

// For messages that each name their own file, since a PO command may report on two. kind is put in
// front of the message text, and the copy leaves the caller's list unchanged.
void report(std::ostream &to, const std::vector<FileMessage> &messages, const char *kind = "")
{
    for (const FileMessage &m : messages) {
        LineMessage where = m.where;
        where.message = kind + where.message;
        to << FormatLineMessage(m.file == "-" ? "<stdin>" : m.file, where) << '\n';
    }
}

// Reads the state file beside the FXT file at path into states (none there:
// no states). Returns false, after reporting, when it cannot be read.
bool readStates(const std::string &path, document::RowStates &states, std::ostream &err)
{
    // The state file is found from the path of the FXT file, so callers test for "-" before they
    // come here.
    try {
        document::LoadStateFile(path, states);
        return true;
    } catch (const files::PlatformError &e) {
        err << "fxtconv: " << e.what() << '\n';
        return false;
    }
}

// Reads the first input and the second one, when given. Returns false after
// reporting a read that failed.
bool readInputs(const Options &options, const std::optional<std::string> &second, std::istream &in,
                std::string &firstBytes, std::string &secondBytes, std::ostream &err)
{
    // The second input is read only after the first has succeeded, so a failure gives one message,
    // not two. When there is no second, secondBytes stays as the caller left it.
    return readInput(options.inputs.front(), in, firstBytes, err)
        && (!second || readInput(*second, in, secondBytes, err));
}

// Reports what a PO command found and writes its result when it found no
// error. Returns the exit status.
int finishPo(const Options &options, const PoResult &result, std::ostream &out, std::ostream &err)
{
    // Warnings are shown only when a result follows; if there are errors, they alone are printed
    // and nothing is written.
    report(err, result.errors);
    if (!result.errors.empty())
        return ExitFindings;
    report(err, result.warnings, "warning: ");
    return writeResult(options, result.bytes, out, err) ? ExitOk : ExitFailure;
}

int runPoExport(const Options &options, std::istream &in, std::ostream &out, std::ostream &err)
{
    std::string original, translation;
    if (!readInputs(options, options.translation, in, original, translation, err))
        return ExitFailure;
    // The names go along with the bytes because the messages that come back carry them as their
    // file; displayName has already turned "-" into "<stdin>" here.
    PoExportInput request;
    request.original = original;
    request.originalName = displayName(options.inputs.front());
    if (options.translation) {
        request.translation = translation;
        request.translationName = displayName(*options.translation);
    }
    request.cyrillic = options.cyrillic;
    // Declared outside the block below because request keeps its address, which must stay valid
    // until ExportPo has run.
    document::RowStates states;
    // States lie in a file beside the translation, so one read from standard input has none, and
    // request.states keeps its default. A state file that cannot be read stops the export, so that
    // no catalogue goes out without the states it should carry.
    if (options.translation && *options.translation != "-") {
        if (!readStates(*options.translation, states, err))
            return ExitFailure;
        request.states = &states;
    }
    return finishPo(options, ExportPo(request), out, err);
}

int runPoImport(const Options &options, std::istream &in, std::ostream &out, std::ostream &err)
{
    std::string po, original;
    // The catalogue is the first input here, and the FXT original is the optional second one.
    if (!readInputs(options, options.original, in, po, original, err))
        return ExitFailure;
    PoImportInput request;
    request.po = po;
    request.poName = displayName(options.inputs.front());
    if (options.original) {
        request.original = original;
        request.originalName = displayName(*options.original);
    }
    // An unset option compares unequal to "skip", so the original's text is the default. setOption
    // has already refused any word but "original" and "skip".
    request.skipUntranslated = options.untranslated == "skip";
    const PoResult result = ImportPo(request);
    // The FXT file goes first, so a refused import or a failed write returns before the state file
    // is touched. If writing the states fails afterwards, the status is ExitFailure although the
    // FXT file is already in place.
    const int status = finishPo(options, result, out, err);
    if (status != ExitOk)
        return status;
    // With standard output there is no file for the states to lie beside. That only earns a
    // warning, and only when there are states to lose; the status stays ExitOk.
    if (!options.output) {
        if (!result.stateBytes.empty())
            err << "fxtconv: warning: the rows' states are not written: name the output with -o, and they "
                   "go into the state file beside it\n";
        return status;
    }
    // Beside the file written, or no state file there for rows without states.
    try {
        document::WriteStateFile(*options.output, result.stateBytes);
    } catch (const files::PlatformError &e) {
        err << "fxtconv: " << e.what() << '\n';
        return ExitFailure;
    }
    return status;
}

// Reads the FXT file at path into table (the translation with its states
// when states is given). Returns false, after reporting, when it cannot be
// read or the editor refuses a name in it; failed is then the exit status.
bool readFxt(const std::string &path, document::DocumentTable &table, std::ostream &err, int &failed)
{
    // A refused name is a problem in the input and gives ExitFindings, an unreadable file gives
    // ExitFailure. failed is set only on these two paths and keeps its value on success.
    try {
        document::LoadFxtFile(path, table);
        return true;
    } catch (const document::NameRefused &e) {
        err << "fxtconv: " << path << ": " << e.what() << '\n';
        failed = ExitFindings;
    } catch (const files::PlatformError &e) {
        err << "fxtconv: " << e.what() << '\n';
        failed = ExitFailure;
    }
    return false;
}

int runUpdate(const Options &options, std::ostream &out, std::ostream &err)
{
    int failed = ExitOk;
    document::DocumentTable oldSource, newSource;
    // The || stops at the first file that fails, so failed holds the status of that file and only
    // one message is printed.
    if (!readFxt(options.inputs[0], oldSource, err, failed) || !readFxt(options.inputs[1], newSource, err, failed))
        return failed;
    // Opened as a document and not as a bare table, because the update needs the row states as
    // well, and save writes the two together.
    document::OpenDocument translation;
    try {
        translation.load(options.inputs[2]);
    } catch (const document::NameRefused &e) {
        err << "fxtconv: " << options.inputs[2] << ": " << e.what() << '\n';
        return ExitFindings;
    } catch (const files::PlatformError &e) {
        err << "fxtconv: " << e.what() << '\n';
        return ExitFailure;
    }
    // The comparison is made before any row is edited. apply then makes the changes through edits,
    // and the same object later supplies the summary and the lists.
    const translation::SourceUpdate update(translation.table(), translation.states(), &oldSource, newSource);
    document::RowEdits edits(translation);
    update.apply(edits, options.removeGone);
    try {
        // save writes to the document's current name, so the -o name must be set first; the result
        // would otherwise not go to that file.
        translation.setCurrentFileName(*options.output);
        translation.save(); // the editor's Save: the file, and its states beside it
    } catch (const files::PlatformError &e) {
        err << "fxtconv: " << e.what() << '\n';
        return ExitFailure;
    }
    // Printed only after the save has succeeded, so the lines describe what is in the written
    // file. Standard output is free for them, since update insists on -o for its result.
    out << update.summary(options.removeGone) << '\n';
    // Names are held as Windows-1251 bytes and are converted to UTF-8 as they are printed, one
    // line for each name.
    auto list = [&out](const char *what, const std::vector<std::string> &names) {
        for (const std::string &name : names)
            out << what << ": " << encoding::Cp1251ToUtf8(name) << '\n';
    };
    list("changed", update.changed());
    list("added", update.added());
    for (const auto &[from, to] : update.renamed())
        out << "renamed: " << encoding::Cp1251ToUtf8(from) << " -> " << encoding::Cp1251ToUtf8(to) << '\n';
    // The same list of entries under two headings: with --remove-gone they have been taken out,
    // without it they are still in the file.
    list(options.removeGone ? "removed" : "gone", update.gone());
    out.flush();
    return ExitOk;
}

// The keys of the kinds of check, for messages and the help.
std::string checkKeys()
{
    std::string keys;
    // Built from the list of kinds itself, so a new kind appears in the message without a change
    // here. The separator goes in front of every key but the first.
    for (const translation::CheckKindInfo &k : translation::CheckKinds())
        keys += (keys.empty() ? "" : ", ") + std::string(k.key);
    return keys;
}

int runTmxExport(const Options &options, std::istream &in, std::ostream &out, std::ostream &err)
{
    std::string original, translation;
    // readInputs expects an optional for its second file, so the second input is wrapped in one;
    // here it is always set.
    const std::optional<std::string> second = options.inputs[1];
    if (!readInputs(options, second, in, original, translation, err))
        return ExitFailure;
    TmxExportResult result =
        ExportTmx(original, displayName(options.inputs[0]), translation, displayName(options.inputs[1]));
    report(err, result.errors);
    if (!result.errors.empty())
        return ExitFindings;
    // skipped is a number of entries. Leaving them out is only a warning, so the memory is still
    // written and the status can be ExitOk.
    if (result.skipped)
        err << "fxtconv: warning: " << result.skipped
            << " translated entries hold control characters that XML cannot carry and were left out\n";
    return writeResult(options, result.bytes, out, err) ? ExitOk : ExitFailure;
}

// Reads --checks and --length-share into settings. Returns an empty string,
// or what is wrong.
std::string checkSettingsOf(const Options &options, translation::CheckSettings &settings)
{
    // Without --checks, or with "all", settings keeps the kinds it was constructed with. Any other
    // value starts from none and switches on the kinds it names. "all" and "none" have this
    // meaning only as the whole value; inside a list they are looked up like any other key.
    if (options.checks && *options.checks != "all") {
        settings.enabled = 0;
        std::string list = *options.checks == "none" ? std::string() : *options.checks;
        size_t from = 0;
        while (from < list.size()) {
            // find gives npos after the last comma, and min turns that into the end of the list.
            // "spaces,length" yields "spaces" with comma 6, then from 7 "length" with comma 13;
            // from becomes 14 and the loop ends. Naming a kind twice switches it on again to no
            // effect.
            const size_t comma = std::min(list.find(',', from), list.size());
            const std::string key = list.substr(from, comma - from);
            const std::optional<translation::CheckKind> kind = translation::CheckKindOfKey(key);
            if (!kind)
                return "unknown check \"" + key + "\" (checks: " + checkKeys() + ")";
            settings.setOn(*kind, true);
            from = comma + 1;
        }
    }
    if (options.lengthShare) {
        const std::string &share = *options.lengthShare;
        // The tests run in this order so that stoi sees digits only and at most six of them, no
        // more than 999999, and can neither throw nor overflow. "150" passes, "99" is too small,
        // and "+150" or "150%" fails the digit test.
        if (share.empty() || share.size() > 6 || share.find_first_not_of("0123456789") != std::string::npos
            || std::stoi(share) < 100)
            return "--length-share takes a number of percent, at least 100";
        settings.lengthShare = std::stoi(share);
    }
    return {};
}

// Opens the Russian dictionary for check --spelling. Returns false, after
// reporting, when there is none.
bool openDictionary(spelling::SpellChecker &checker, std::ostream &err)
{
    // Asked first, so that a build without Hunspell says so and does not send the user looking for
    // a dictionary to install.
    if (!spelling::SpellingAvailable()) {
        err << "fxtconv: this build checks no spelling (it was made without Hunspell)\n";
        return false;
    }
    const std::optional<spelling::DictionaryFiles> found = spelling::FindRussianDictionary();
    if (!found) {
        err << "fxtconv: no Russian dictionary is installed (ru_RU.aff and ru_RU.dic, e.g. the package hunspell-ru)\n";
        return false;
    }
    try {
        checker.setDictionary(spelling::SpellDictionary::Load(*found));
    } catch (const files::CommandError &e) {
        err << "fxtconv: " << e.what() << '\n';
        return false;
    }
    // This reading of words relies on the font map, which RunFxtconv has loaded before any command
    // starts. The user's own words are added last, on top of the dictionary set above.
    checker.readThroughFontMap();
    checker.acceptAll(spelling::ReadUserWords(spelling::UserWordsPath()));
    return true;
}

// Opens the glossary at path for check --glossary, its Russian word forms
// matched through the dictionary's stems where one is installed. Returns
// false, after reporting, when it cannot be read or is no glossary.
bool openGlossary(const std::string &path, std::optional<translation::GlossaryMatcher> &matcher, std::ostream &err)
{
    translation::Glossary read;
    try {
        read = translation::ReadGlossary(path);
    } catch (const files::CommandError &e) {
        err << "fxtconv: " << e.what() << '\n';
        return false;
    }
    translation::WordStems stems;
    // The dictionary is optional here, unlike in openDictionary: if none is found or loading
    // fails, stems stays an empty function and the glossary is still used.
    if (const std::optional<spelling::DictionaryFiles> found = spelling::FindRussianDictionary()) {
        try {
            std::shared_ptr<spelling::SpellDictionary> dictionary = spelling::SpellDictionary::Load(*found);
            // The lambda holds the shared pointer by value, so the dictionary lives as long as the
            // matcher that keeps the lambda, well past the end of this block.
            stems = [dictionary](std::string_view word) { return dictionary->stems(word); };
        } catch (const files::CommandError &) {
            // Without the dictionary, the agreed words themselves only.
        }
    }
    // matcher is filled only here, on success, so a caller can take a set matcher as the sign that
    // a glossary is in use.
    matcher.emplace(std::move(read), std::move(stems));
    return true;
}

int runCheck(const Options &options, std::istream &in, std::ostream &out, std::ostream &err)
{
    // What all files share (settings, original, speller, glossary) is prepared before the loop,
    // once. A failure there ends the run before any file is checked; a failure with one file only
    // skips that file.
    translation::CheckSettings settings;
    if (std::string problem = checkSettingsOf(options, settings); !problem.empty()) {
        err << "fxtconv: " << problem << "\nTry \"fxtconv --help\".\n";
        return ExitFailure;
    }
    // Starts at ExitOk and only gets worse: findings raise it to ExitFindings, and a file that
    // cannot be read sets ExitFailure, which later findings do not lower again.
    int status = ExitOk;
    std::string original;
    if (options.source && !readInput(*options.source, in, original, err))
        return ExitFailure;
    spelling::SpellChecker speller;
    if (options.spelling && !openDictionary(speller, err))
        return ExitFailure;
    std::optional<translation::GlossaryMatcher> glossary;
    if (options.glossary && !openGlossary(*options.glossary, glossary, err))
        return ExitFailure;
    for (const std::string &input : options.inputs) {
        std::string bytes;
        if (!readInput(input, in, bytes, err)) {
            // The remaining files are still checked, so one unreadable name among many does not
            // hide the findings of the others.
            status = ExitFailure;
            continue;
        }
        std::vector<Finding> findings = options.text ? CheckText(bytes) : CheckFxt(bytes);
        // Kept apart from said, because a note can be listed without being a fault, and the exit
        // status must depend on faults alone.
        bool faults = false;
        // The file's own findings and those against the source, by line;
        // the source's own lines after them.
        std::vector<FileMessage> said;
        for (const Finding &f : findings) {
            // Evaluated before the note filter below, so --notes changes what is printed but not
            // the status.
            faults = faults || !f.note;
            if (f.note && !options.notes)
                continue;
            LineMessage m = f.where;
            if (f.note)
                m.message = "note: " + m.message;
            said.push_back({displayName(input), std::move(m)});
        }
        if (options.spelling) {
            std::vector<LineMessage> misspelt = CheckSpelling(bytes, speller);
            faults = faults || !misspelt.empty();
            for (LineMessage &m : misspelt)
                said.push_back({displayName(input), std::move(m)});
            // The spelling findings were appended at the end; the sort puts them among the others
            // by line. It is stable, so on the same line the file's own findings stay ahead of the
            // misspelt words.
            std::stable_sort(said.begin(), said.end(), [](const FileMessage &a, const FileMessage &b) {
                return a.where.line < b.where.line;
            });
        }
        // These are appended unsorted. --glossary requires --source, so the sort in the next block
        // puts them in place.
        if (glossary) {
            std::vector<LineMessage> misses = CheckGlossary(original, bytes, *glossary);
            faults = faults || !misses.empty();
            for (LineMessage &m : misses)
                said.push_back({displayName(input), std::move(m)});
        }
        if (options.source) {
            document::RowStates states;
            // A translation from standard input has no file to look beside, so states stays empty
            // and is passed on that way. If the state file cannot be read, this file is skipped
            // with its findings unprinted and the run ends with ExitFailure.
            if (input != "-" && !readStates(input, states, err)) {
                status = ExitFailure;
                continue;
            }
            // The names given here come back as the file of each message, and the sort below uses
            // them to tell the translation's lines from the original's.
            std::vector<FileMessage> compared =
                CheckAgainstSource(original, displayName(*options.source), bytes, displayName(input), settings,
                                   &states);
            faults = faults || !compared.empty();
            said.insert(said.end(), compared.begin(), compared.end());
            std::stable_sort(said.begin(), said.end(), [&](const FileMessage &a, const FileMessage &b) {
                const bool aHere = a.file == displayName(input), bHere = b.file == displayName(input);
                return aHere != bHere ? aHere : a.where.line < b.where.line;
            });
        }
        for (const FileMessage &m : said)
            out << FormatLineMessage(m.file, m.where) << '\n';
        // Only ExitOk is raised here; an ExitFailure from an earlier file must stay.
        if (faults && status == ExitOk)
            status = ExitFindings;
    }
    // The findings are what check produces, so output that could not be written counts as a
    // failure even when every file was read. This overrides a status of ExitFindings.
    out.flush();
    if (!out) {
        err << "fxtconv: cannot write standard output\n";
        return ExitFailure;
    }
    return status;
}

} // namespace

// The text is written by hand and not drawn from optionTable, so a new or changed option has to be
// entered in both places. The same goes for limits named in it, such as the least --length-share
// of 100, which checkSettingsOf enforces.
std::string HelpText()
{
    // A raw string: line breaks, indentation and backslashes are printed as they stand here. It
    // ends at the first closing parenthesis followed directly by a double quote, so the text
    // itself must not contain that pair.
    return R"(Usage:
  fxtconv decode [--font-map FILE] [--cyrillic] INPUT.fxt [-o OUT.txt]
  fxtconv encode [--font-map FILE] INPUT.txt [-o OUT.fxt]
  fxtconv check  [--font-map FILE] [--text] [--notes] [--source ORIGINAL]
                 [--checks LIST] [--length-share PERCENT] [--spelling]
                 [--glossary GLOSSARY] FILE...
  fxtconv po export [--font-map FILE] ORIGINAL.fxt [--translation TRANSLATION.fxt]
                    [--cyrillic] [-o TEXTS.po]
  fxtconv po import [--font-map FILE] TEXTS.po [--original ORIGINAL.fxt]
                    [--untranslated=original|skip] [-o TRANSLATION.fxt]
  fxtconv tmx export [--font-map FILE] ORIGINAL.fxt TRANSLATION.fxt [-o MEMORY.tmx]
  fxtconv update [--font-map FILE] OLD-SOURCE.fxt NEW-SOURCE.fxt TRANSLATION.fxt
                 [--remove-gone] -o OUT.fxt
  fxtconv --help

Converts FXT game text files to UTF-8 text and back exactly as the Quillet
(Rus) editor reads and saves them, and checks them for what the editor would
refuse, lose or change.

Commands:
  decode  Reads INPUT.fxt as the editor opens it and writes one line per row
          in UTF-8 with LF line ends: the name, one space and the text as the
          editor shows it. A row without a name is written as its text alone.
          A row the plain line would not carry back unchanged (a text ending
          in white space or holding U+0000; without a name, a text beginning
          in white space or like a comment, or holding a space) is written
          as an escaped row instead: "#\", the name, one space, the text,
          with "\\" for a backslash and "\xHH" for the character of
          Windows-1251 code HH (every control character and the spaces at
          the end of the text are written so). Encode then gives the
          editor's Save of every row. An entry the editor refuses (a name
          used twice in any case, "=" in a name) is an error and nothing is
          written. A NUL byte ends the text there, as in the editor: the rows
          before it are written, with a warning of what is not read.
  encode  Reads INPUT.txt, UTF-8 in the FXT line rules: CR LF, CR and LF end
          lines; spaces and control characters at both ends of a line are
          dropped; blank lines and lines that begin with "#", ";" or "//" are
          skipped; the name ends at the first space and the rest, further
          spaces included, is the text; a line without a space is a text
          without a name; a line that begins with "#\" is an escaped row as
          decode writes it. Writes the FXT file exactly as the editor's Save
          does: the header lines, then "NAME text" for every row with a name,
          names in capitals, texts in game codes, CR LF line ends. Malformed
          UTF-8, a character that Windows-1251 cannot hold, U+0000 outside an
          escape, a bad escape, an escaped name the FXT line would not carry
          back (beginning in white space or like a comment, or holding a
          space, a line break or U+0000), a name used twice (in any case) and
          "=" in a name are errors naming the line and column, every one of
          them listed; nothing is written then. A UTF-8 byte-order mark at
          the start is skipped.
  check   Reads each FILE as the editor opens it and reports every problem
          with its line and column: names used twice (in any case); "=" in
          names; tokens that are not among the editor's 77 token codes, and a
          "~" that is not closed; each character the font map cannot write
          (saved as a space, or as a fallback glyph that looks different);
          each character that changes when saved and read back through the
          font map; a NUL byte, where the editor stops reading (a Save then
          drops everything after it). With --text, each FILE is UTF-8 text in the text form,
          read as encode reads it, and check also reports everything encode
          refuses: malformed UTF-8, characters that Windows-1251 cannot hold
          and bad escapes. A character written with the glyph of its
          look-alike letter is a note, listed only with --notes. A name
          longer than 7 characters is reported too: the game reads no more.
          With --source ORIGINAL.fxt, each FILE is a translation of it and
          check also reports, per row as the editor's source column marks
          it: a text that is empty or still the original's, tokens missing
          or extra against the original's text (counted per kind, order not
          compared), a name the original lacks, and at ORIGINAL's lines each
          name the translation lacks. In every translated row it also
          reports, at the column where each is found, what the editor's
          checks find (--checks chooses them): inconsistent (the same
          original text translated otherwise in another row, which is
          named), spaces (leading or trailing spaces other than the
          original's, a double space it does not have), repeated-word (the
          same word twice in a row), end-punctuation (the text ends with
          other punctuation than the original: . ! ? : ... or none, tokens
          at the end left out), numbers (not the original's numbers, in any
          order), length (longer than --length-share of the original, tokens
          left out) and mixed-script (a word mixing Cyrillic with a Latin
          letter that the font map does not write as a Cyrillic one).
          The row states kept beside a translation (FILE.fxt.qstates, as the
          editor writes them) count: a row marked needs review is a finding,
          and a reviewed row may keep the original's text and is spared the
          checks a translator may accept (end-punctuation, length).
          With --spelling, check also reports each misspelt word of the
          texts as the editor marks it, 'word "..."' at its column, read as
          the player reads it (a Latin letter that the font map writes as
          its Cyrillic look-alike counts as that letter); tokens, numbers and
          words holding other Latin letters are not checked. It uses the
          Russian Hunspell dictionary (ru_RU, from $DICPATH,
          ~/.local/share/hunspell or /usr/share/hunspell) and the editor's
          "Add to Dictionary" words (~/.config/quillet/user-words.txt).
  po export
          Writes a PO catalogue (UTF-8) for translation tools: one message
          per named entry of ORIGINAL.fxt in file order, msgctxt = the name,
          msgid = the text as the editor shows it, msgstr = the text of the
          entry of the same name (in any case) in TRANSLATION.fxt or empty,
          and a "#: ORIGINAL.fxt:LINE" reference. Entries only in the
          translation are kept as obsolete messages at the end. Without
          --translation the result is a template (.pot). The row states
          beside TRANSLATION.fxt go with the messages: needs review as
          "#, fuzzy" (with the source text it was translated from as
          "#| msgid"), the note as translator comments, reviewed as the
          comment "# quillet: reviewed"; a text left as the original's is
          fuzzy unless reviewed. Entries the editor refuses, and texts
          holding U+0000, are errors; nothing is written.
          A NUL byte in either file ends its text, with a warning.
  po import
          Writes the FXT file that the editor's Save writes for the
          catalogue's translations, in the catalogue's order, or with
          --original in the order of ORIGINAL.fxt (whose texts then stand in
          for messages the catalogue lacks, and messages for names it lacks
          are not written). An empty msgstr takes the original text (msgid,
          or the entry of ORIGINAL.fxt), or with --untranslated=skip leaves
          the entry out; a fuzzy one is kept and needs review. The states
          the messages give (fuzzy, "#| msgid", comments, as po export
          writes them) go into the state file beside the -o file, which a
          catalogue without states removes. Obsolete messages are not
          written. Errors
          name the catalogue's line (of the msgstr, or msgid, the text came
          from) and the character of that text as the column: what gettext's
          reader refuses, a charset other than UTF-8, a message without
          msgctxt or with plural forms, a name the editor refuses, and every
          character that Windows-1251 or the font map cannot write (it would
          be saved as a space); nothing is written then.
  tmx export
          Writes a TMX 1.4b translation memory (UTF-8) for translation
          tools: one unit per named entry of ORIGINAL.fxt, in its order,
          whose name (in any case) TRANSLATION.fxt has with a text that is
          neither empty nor the original's; the name is the unit's tuid, the
          original's text the "en" segment and the translation's the "ru"
          one, as the editor shows them. An entry holding a control
          character XML cannot carry is left out with a warning. Entries the
          editor refuses are errors; nothing is written then.
  update  Brings TRANSLATION.fxt, a translation of OLD-SOURCE.fxt, to
          NEW-SOURCE.fxt as the editor's File > "Update From New Source..."
          does, and writes the result to OUT.fxt with its row states beside
          it (OUT.fxt.qstates): a translated row whose source text changed
          is marked needs review, a row still holding the old source text
          takes the new one, entries new in the source are added with its
          text, an added entry whose text is that of exactly one entry gone
          from the source takes that entry's translation (renamed), and the
          entries gone are kept, or with --remove-gone removed. Prints what
          it did: a summary line, then "changed: NAME", "added: NAME",
          "renamed: OLD -> NEW" and "gone: NAME" (or "removed: NAME") lines.

Options:
  --font-map FILE     use FILE as the font map instead of the editor's
                      "FONTS.dtf" (beside the program; when installed, the
                      user's ~/.config/quillet/FONTS.dtf or the shipped one)
  -o, --output FILE   write the result to FILE instead of standard output;
                      FILE is replaced only once every byte is on disk, and a
                      failed write leaves it as it was
  --text              (check) the files are UTF-8 text, not FXT files
  --notes             (check) also list the notes: characters that the font
                      map writes with the glyph of a look-alike letter (a
                      Cyrillic "о" with the Latin "o"), which the game shows
                      the same; notes alone leave the exit status 0
  --source FILE       (check) the original FXT file the files translate
  --checks LIST       (check --source) the checks to run, their names
                      separated by commas, or "all" (the default) or "none"
  --length-share PERCENT
                      (check --source) the length check's limit, in percent
                      of the original's length (default 150, at least 100)
  --glossary FILE     (check --source) also report each row whose source holds
                      a term of the glossary (TBX, CSV or TSV) that the
                      translation does not translate as agreed
  --spelling          (check) also list misspelt words; without a Russian
                      dictionary installed, an error (exit status 2)
  --translation FILE  (po export) the translated FXT file
  --cyrillic          (decode, po export) inside a word holding Cyrillic letters,
                      write a Latin letter as its Cyrillic look-alike (А В С
                      Е Н К М О Р Т Х У а с е о р х у) when the font map
                      writes both with the same game code, so the saved
                      bytes cannot change
  --original FILE     (po import) the original FXT file
  --untranslated=original|skip
                      (po import) what an untranslated message writes: the
                      original text (the default), or nothing
  --remove-gone       (update) remove the entries the new source lacks
  -h, --help          show this text
  An input named "-" is read from standard input; "--" ends the options.

Reports:
  Errors, warnings and findings take one line each:
    FILE:LINE: message
    FILE:LINE: column COL: message
    FILE:LINE: warning: message
  LINE counts physical lines from 1 (CR LF, CR and LF each end one), COL the
  characters of that line from 1 (bytes, in an FXT file). Findings of check
  go to standard output; errors and warnings to standard error.

Exit status:
  0  done; for check, nothing found but notes
  1  the input was refused and nothing was written; for check, a problem
     was found
  2  a usage error, or a file that cannot be read or written
)";
}

int RunFxtconv(const std::vector<std::string> &args, std::istream &in, std::ostream &out,
               std::ostream &err)
{
    Options options;
    // Everything that can be judged from the arguments alone is settled here, before the font map
    // or an input is opened. The value of --checks and --length-share is the exception: runCheck
    // reads it through checkSettingsOf.
    std::string problem = parseArguments(args, options);
    if (!problem.empty()) {
        err << "fxtconv: " << problem << "\nTry \"fxtconv --help\".\n";
        return ExitFailure;
    }
    // Answered before the font map is loaded, so help can be shown even where no font map is
    // found.
    if (options.help) {
        out << HelpText();
        return ExitOk;
    }
    // The joined names "po export" and "po import" both start with "po ". The test comes early, so
    // a build without PO support says so before any file is read.
    if (options.command.rfind("po ", 0) == 0 && !PoCataloguesAvailable()) {
        err << "fxtconv: " << kNoPoCatalogues << '\n';
        return ExitFailure;
    }
    // Done for every command and before any of them runs, since reading, checking and writing
    // texts all happen with this map in place.
    if (!loadFontMap(options, err))
        return ExitFailure;
    if (options.command == "decode")
        return runDecode(options, in, out, err);
    if (options.command == "encode")
        return runEncode(options, in, out, err);
    if (options.command == "po export")
        return runPoExport(options, in, out, err);
    if (options.command == "po import")
        return runPoImport(options, in, out, err);
    if (options.command == "tmx export")
        return runTmxExport(options, in, out, err);
    if (options.command == "update")
        return runUpdate(options, out, err);
    // check is the one command left: parseArguments lets only seven names through, and the other
    // six have returned above.
    return runCheck(options, in, out, err);
}

} // namespace quillet::fxtconv
