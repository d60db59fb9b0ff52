// Runs the real fxtconv program on temporary files.

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "encoding/cp1251.h"
#include "files/textfile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/programcopy.h"
#include "tests/support/systemreasons.h"
#include "tests/tools/shippedmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

// Result of one finished child process. The two streams are kept apart so that a test can ask for
// a message on one and silence on the other: findings of check are compared with out, warnings and
// refusals with err.
struct Outcome
{
    // Stays -1 when the process crashed. The tests compare with 0, 1 or 2, so a crash cannot pass
    // for one of them: 0 is success, 1 is content that was refused or has findings, 2 is wrong
    // usage or a file that cannot be opened or created.
    int status = -1;
    std::string out, err;
};

// Fixture for the tests below. A test puts its input bytes into a temporary folder with write(),
// starts the real program through run(), and compares the exit status, the two streams and the
// files left in the folder. Results that must match the editor are compared with editorSave() of
// the same bytes, so the tests do not spell out what a save changes.
class FxtconvProgram : public ShippedMapTest
{
protected:
    // The base class is set up first, then the folder is checked. A fatal failure here makes
    // googletest skip the test body, so no test goes on to write to paths in a folder that was
    // never created.
    void SetUp() override
    {
        ShippedMapTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Joins the name to the folder without looking at the disk, so it also serves for outputs
    // still to be written and for files that must not exist. The messages quote paths as they were
    // given, so the tests build the expected text from the same string.
    std::string path(const std::string &name) const
    {
        return QDir(m_dir.path()).filePath(QString::fromStdString(name)).toStdString();
    }

    // Returns the bytes of the file at p, "<missing>" when there is none.
    static std::string read(const std::string &p)
    {
        QFile f(QString::fromStdString(p));
        // The marker keeps an absent file apart from an empty one: a refused export must leave no
        // file at all, and an empty string would hide the difference.
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
    }

    // Writes the bytes as given, with no conversion of line ends or encoding, and replaces a file
    // of the same name. The view carries its length, so a NUL inside the content is written too.
    // The returned path lets a call stand directly in an argument list.
    std::string write(const std::string &name, std::string_view bytes) const
    {
        quillet::files::WriteFileSafely(path(name), bytes);
        return path(name);
    }

    // Starts the program, hands it the input, closes its standard input, waits for the end and
    // then collects both streams. The checks inside are EXPECTs because googletest's ASSERTs work
    // only in functions that return void. The program parameter lets a test run a copy that lies
    // in another folder.
    static Outcome run(const std::vector<std::string> &args, const std::string &input = {},
                   const QString &program = FXTCONV_PATH)
    {
        // The arguments go to the process as a list, with no shell between, so paths with spaces
        // and values such as "--untranslated=" arrive unchanged.
        QStringList list;
        for (const std::string &a : args)
            list << QString::fromStdString(a);
        QProcess p;
        p.start(program, list);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input.data(), static_cast<qint64>(input.size()));
        // Signals the end of input once the data is written. A command that reads "-" would
        // otherwise wait for more until the 30 second limit.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        Outcome r;
        // After a crash exitCode() has no meaning, so the exit status is looked at first and -1
        // takes its place.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }

    // googletest builds a new fixture for each test, and the folder is deleted with it. Tests can
    // therefore reuse names such as "in.fxt" without seeing each other's files.
    QTemporaryDir m_dir;
};

// One sample with several kinds of line: a comment, names in upper and lower case, three blanks
// after a name, a name in Windows-1251 bytes (EA EB is "кл"), game codes above 7E in the text, a
// name with no text, and a last row with no line end. CheckReportsFindingsAndTheirExitStatus
// relies on check finding nothing in it, so a change here must keep that true.
const std::string kFxt = "# comment\r\nKEY1 Hello ~n~\r\nkey2   two\r\n\xEA\xEB \x7F\x80\x90\r\n"
                         "NAMELESS\r\nLAST (\xAF)";

} // namespace

// Runs a table of bad command lines. Each must end with status 2, explain itself on standard error
// and leave standard output empty, so that a caller who redirects the output never takes a message
// for converted text.
TEST_F(FxtconvProgram, ExitStatusAndMessageForEachUsageOrFileError)
{
    std::string fxt = write("in.fxt", kFxt);
    std::string missing = path("missing.fxt");
    // A folder with a file-like name, for the case where -o points at something that exists but
    // cannot be replaced by a file. It has to be created first: with nothing in its place the
    // decode would have a free name to write to.
    const std::string folderTarget = path("out.fxt.d");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folderTarget)));
    // The message is only a part of what is expected. It is searched for anywhere in standard
    // error, so text before or after it may change without breaking a case.
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // Where a case needs further files it names ones that exist, so the expected message comes
    // from the mistake under test. Position matters: "-o" stands last to be without a value, while
    // "--font-map=" has an empty value and must be refused in the same way.
    const Case cases[] = {
        {{}, "no command given"},
        {{"frobnicate", fxt}, "unknown command frobnicate"},
        {{"decode"}, "decode needs exactly one input file"},
        {{"encode", fxt, fxt}, "encode needs exactly one input file"},
        {{"check"}, "check needs at least one file"},
        {{"decode", "--bogus", fxt}, "unknown option --bogus"},
        {{"decode", fxt, "-o"}, "option -o needs a file"},
        {{"decode", "--font-map=", fxt}, "option --font-map needs a file"},
        {{"check", "-o", path("out"), fxt}, "-o is not allowed"},
        {{"encode", "--text", fxt}, "--text is an option of check only"},
        {{"decode", "--source", fxt, fxt}, "--source is an option of check only"},
        {{"check", "--source", fxt, "--text", fxt}, "--source compares FXT files"},
        {{"check", "--source", missing, fxt}, "Cannot open file \"" + missing + "\""},
        {{"po"}, "po needs export or import"},
        {{"po", "merge", fxt}, "unknown command po merge"},
        {{"po", "export"}, "po export needs exactly one input file"},
        {{"po", "import", fxt, "--translation", fxt}, "--translation is an option of po export only"},
        {{"po", "export", fxt, "--original", fxt}, "--original is an option of po import only"},
        {{"po", "import", fxt, "--untranslated=maybe"}, "--untranslated takes \"original\" or \"skip\""},
        {{"po", "import", fxt, "--untranslated"}, "--untranslated takes \"original\" or \"skip\""},
        {{"po", "import", fxt, "--untranslated="}, "--untranslated takes \"original\" or \"skip\""},
#ifdef _WIN32 // no PO catalogues in the Windows build
        {{"po", "export", fxt, "--translation", missing}, "built without PO catalogue support"},
#else
        {{"po", "export", fxt, "--translation", missing}, "Cannot open file \"" + missing + "\""},
#endif
        {{"decode", missing}, "Cannot open file \"" + missing + "\""},
        {{"check", missing}, "Cannot open file \"" + missing + "\""},
        {{"decode", "--font-map", missing, fxt}, "Cannot open file \"" + missing + "\""},
        {{"decode", fxt, "-o", path("no/such/folder/out.txt")}, "Cannot create file"},
        {{"decode", fxt, "-o", folderTarget}, "Cannot create file \"" + folderTarget + "\". " + FolderInPlaceReason()},
        {{"update", fxt, fxt, "-o", path("u.fxt")}, "update needs three files: OLD-SOURCE NEW-SOURCE TRANSLATION"},
        {{"update", fxt, fxt, fxt}, "update writes a file and its row states beside it; name it with -o"},
        {{"update", fxt, "-", fxt, "-o", path("u.fxt")}, "standard input cannot be one"},
        {{"update", missing, fxt, fxt, "-o", path("u.fxt")}, "Cannot open file \"" + missing + "\""},
        {{"check", "--remove-gone", fxt}, "--remove-gone is an option of update only"},
    };
    for (const Case &c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(c.args);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // The refused decode must not have put a finished or temporary file inside the folder that -o
    // named.
    EXPECT_TRUE(QDir(QString::fromStdString(folderTarget)).isEmpty()) << "nothing was left in the folder";
}

// Help that was asked for is a result, not an error: it goes to standard output with status 0.
// Only a few parts are looked for, so the wording around them is free to change.
TEST_F(FxtconvProgram, HelpExplainsCommandsReportsAndExitStatus)
{
    Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char *part : {"fxtconv decode", "fxtconv encode", "fxtconv check", "--font-map",
                             "-o, --output", "FILE:LINE: message", "Exit status"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    // -h after a command prints the same full help. It also goes before the check of the
    // arguments, since "decode" without an input file would otherwise end in a usage error.
    EXPECT_EQ(run({"decode", "-h"}).out, r.out);
}

// Takes the sample from FXT to UTF-8 text and back, once through files and once through standard
// output. The two routes must give the same bytes.
TEST_F(FxtconvProgram, DecodeThenEncodeWritesWhatTheEditorSaves)
{
    std::string fxt = write("in.fxt", kFxt);
    Outcome decoded = run({"decode", fxt, "-o", path("in.txt")});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_TRUE(decoded.out.empty());
    std::string text = quillet::files::ReadFileOrThrow(path("in.txt"));
    // rfind with position 0 tests for a prefix. The comment line is gone, the spelling of the
    // names and the three blanks after key2 are kept, and the bytes EA EB have become "кл" in
    // UTF-8. The text after that depends on the font map and is left open here.
    EXPECT_EQ(text.rfind("KEY1 Hello ~n~\nkey2   two\nкл ", 0), 0u) << text;
    EXPECT_EQ(run({"decode", fxt}).out, text);

    Outcome encoded = run({"encode", path("in.txt"), "-o", path("out.fxt")});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    // The result is compared with the editor's save of the sample and not with the sample itself,
    // because the decoded text no longer holds the comment line and encode cannot bring it back.
    EXPECT_EQ(quillet::files::ReadFileOrThrow(path("out.fxt")), editorSave(kFxt));
    EXPECT_EQ(run({"encode", path("in.txt")}).out, editorSave(kFxt));
}

#ifndef _WIN32
// -o into what is no regular file writes into it, as every Unix tool does,
// and it stays what it was: a pipe, a device node (a copy of /dev/null, so
// that no fault can touch the system's own), and a link to
// /proc/self/fd/1, which is what /dev/stdout is.
TEST_F(FxtconvProgram, OutputIntoAPipeADeviceOrADescriptorStaysWhatItWas)
{
    const std::string fxt = write("in.fxt", kFxt);
    // Plain output of the same decode serves as the reference for the pipe and the link. It must
    // not be empty, or a run that wrote nothing into them would compare as equal.
    const std::string expected = run({"decode", fxt}).out;
    ASSERT_FALSE(expected.empty());

    const std::string pipe = path("pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string fromPipe;
    // Opening a named pipe blocks until the other end is opened as well. run() does not return
    // before the program ends, so the reading end needs a thread of its own, or program and test
    // would wait for each other.
    std::thread reader([&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY);
        char buffer[4096];
        // read() returns 0 once the last writer has closed the pipe, which ends the loop. A failed
        // open leaves fd negative and the loop is not entered.
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            fromPipe.append(buffer, static_cast<size_t>(n));
        ::close(fd);
    });
    const Outcome r = run({"decode", fxt, "-o", pipe});
    EXPECT_EQ(r.status, 0) << r.err;
    // If the program failed before it opened the pipe, the reader still blocks in open() and
    // join() would hang. Opening and closing a writing end lets it see the end of the data.
    // O_NONBLOCK makes this open fail at once, instead of blocking, when no reader is left.
    if (r.status != 0) // nothing wrote into the pipe: let the reader see its end
        ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    // The thread appends to fromPipe without a lock, so the string may be read only after the
    // join.
    reader.join();
    EXPECT_EQ(fromPipe, expected);
    struct stat st {};
    // lstat() looks at the name itself and does not follow links. It shows whether the program
    // wrote into the pipe or put a regular file in its place.
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::string stdoutLink = path("stdout.txt");
    // /proc/self is resolved by the process that opens the link. In the child it leads to the
    // child's own descriptor 1, which run() captures, so the text is expected in toStdout.out.
    ASSERT_EQ(::symlink("/proc/self/fd/1", stdoutLink.c_str()), 0);
    const Outcome toStdout = run({"decode", fxt, "-o", stdoutLink});
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);
    ASSERT_EQ(::lstat(stdoutLink.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    const std::string device = path("null.txt");
    // Creating a device node needs privileges, so this part comes last. The skip leaves the
    // function here, and failures already recorded for the pipe and the link still count.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "device nodes need root; the pipe and the descriptor ran";
    const Outcome toDevice = run({"decode", fxt, "-o", device});
    EXPECT_EQ(toDevice.status, 0) << toDevice.err;
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // The System filter makes QDir list pipes and device nodes, and Hidden shows dot files. The
    // exact list proves that no temporary file was left beside the outputs.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"in.fxt", "null.txt", "pipe.txt", "stdout.txt"}));
}
#endif

// Ties the example files to the program byte for byte. Unlike kFxt, sample.fxt must come back from
// encode unchanged, so sample.fxt and sample.txt have to be edited together.
TEST_F(FxtconvProgram, ShippedExamplesRunAsTheReadmeShows)
{
    // examples/sample.txt is the decoded examples/sample.fxt; both check
    // clean, and examples/flawed.txt has findings.
    const std::string folder = EXAMPLES_DIR;
    const std::string map = SHIPPED_FONT_MAP;
    const Outcome decoded = run({"decode", "--font-map", map, folder + "/sample.fxt"});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.out, quillet::files::ReadFileOrThrow(folder + "/sample.txt"));

    const Outcome encoded = run({"encode", "--font-map", map, folder + "/sample.txt"});
    EXPECT_EQ(encoded.status, 0) << encoded.err;
    EXPECT_EQ(encoded.out, quillet::files::ReadFileOrThrow(folder + "/sample.fxt"));

    EXPECT_EQ(run({"check", "--font-map", map, folder + "/sample.fxt"}).status, 0);
    EXPECT_EQ(run({"check", "--font-map", map, "--text", folder + "/sample.txt"}).status, 0);
    const Outcome flawed = run({"check", "--font-map", map, "--text", folder + "/flawed.txt"});
    EXPECT_EQ(flawed.status, 1);
    // Only the presence of findings is required here, so flawed.txt can gain or lose flaws, as
    // long as one remains, without a change to this test.
    EXPECT_NE(flawed.out, "");
}

// Follows one catalogue from export through both ways of importing it, then checks that a text
// which cannot be written stops the import.
TEST_F(FxtconvProgram, PoExportThenImportWritesWhatTheEditorSaves)
{
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so the code below is still compiled in this build but does
    // not run.
    GTEST_SKIP() << "no PO catalogues in the Windows build";
#endif
    std::string original = write("main.fxt", kFxt);
    // Three relations to the original in one file: key1 matches KEY1 although the case differs,
    // KEY2 matches key2, and NEW has no partner in the original.
    std::string translation = write("ru.fxt", "key1 \x7F\x80 ~n~\r\nKEY2 \xA0\r\nNEW x\r\n");
    std::string po = path("texts.po");
    Outcome exported = run({"po", "export", original, "--translation", translation, "-o", po});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(exported.out.empty() && exported.err.empty()) << exported.out << exported.err;
    std::string catalogue = quillet::files::ReadFileOrThrow(po);
    EXPECT_NE(catalogue.find("#: " + original + ":2\nmsgctxt \"KEY1\"\nmsgid \"Hello ~n~\"\n"
                             "msgstr \"БГ ~n~\"\n"), std::string::npos) << catalogue;
    EXPECT_EQ(run({"po", "export", original, "--translation", translation}).out, catalogue);

    // Untranslated entries are left out, so the result is the translation's Save.
    Outcome imported = run({"po", "import", po, "--untranslated=skip", "-o", path("out.fxt")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // NEW is the one obsolete message. It was exported although the original lacks it, and import
    // reports on standard error that it leaves it out, with status 0.
    EXPECT_EQ(imported.err, po + ": warning: 1 obsolete message is not written (entries that "
                                 "were not in the original)\n");
    EXPECT_EQ(quillet::files::ReadFileOrThrow(path("out.fxt")),
              editorSave("key1 \x7F\x80 ~n~\r\nKEY2 \xA0\r\n"));
    // By default they take the original's text; the catalogue may come on standard input.
    Outcome full = run({"po", "import", "-"}, catalogue);
    // The rows "кл" and LAST have no translation, so they appear here with the original's bytes,
    // while the import with --untranslated=skip above left them out.
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.out, editorSave("key1 \x7F\x80 ~n~\r\nKEY2 \xA0\r\n\xEA\xEB \x7F\x80\x90\r\n"
                                   "LAST (\xAF)"));

    // A character the font map cannot write: the line and column, nothing written.
    std::string bad = write("bad.po", "msgctxt \"A\"\nmsgid \"a\"\nmsgstr \"x€\"\n");
    std::string target = write("kept.fxt", "previous contents");
    Outcome refused = run({"po", "import", bad, "-o", target});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, bad + ":3: column 2: \"€\" (U+20AC) is not in the font map and has no "
                                 "fallback: it would be written as a space (in \"A\")\n");
    // A refused import must leave an existing target as it was, so the contents are compared and
    // not just the status.
    EXPECT_EQ(quillet::files::ReadFileOrThrow(target), "previous contents");
}

// A dash takes the place of the input file for decode and encode alike. Chaining the two gives the
// editor's save, as the route through files does.
TEST_F(FxtconvProgram, StandardInputIsReadForADash)
{
    Outcome decoded = run({"decode", "-"}, kFxt);
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    Outcome encoded = run({"encode", "-"}, decoded.out);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    EXPECT_EQ(encoded.out, editorSave(kFxt));
    // Names are compared without regard to case, so "a" repeats "A". With no file name to show,
    // the message uses "<stdin>" and keeps the usual line and column.
    Outcome refused = run({"encode", "-"}, "A 1\na 2\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "<stdin>:2: column 1: A key with the name of \"a\" already exists (line 1)\n");
}

// Encode and decode are each given a file they must refuse, with a target that already has
// contents. Status 1 marks the input as the cause, in contrast to the status 2 of a wrong command
// line.
TEST_F(FxtconvProgram, ARefusedInputWritesNothing)
{
    // Two faults on two lines: "ñ" is valid UTF-8 but has no place in Windows-1251, and D0 begins
    // a two-byte sequence that the line end cuts off. Both must be reported in one run, so encode
    // may not stop at the first.
    std::string txt = write("in.txt", "A fine\nB ñ here\nC \xD0\n");
    std::string target = write("out.fxt", "previous contents");
    Outcome r = run({"encode", txt, "-o", target});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, txt + ":2: column 3: \"ñ\" (U+00F1) cannot be written in Windows-1251\n"
                         + txt + ":3: column 3: malformed UTF-8 (byte 0xD0)\n");
    EXPECT_EQ(quillet::files::ReadFileOrThrow(target), "previous contents");
    // The folder holds in.txt and out.fxt and nothing else. A third name would be a temporary file
    // left behind. The count has to be taken before dup.fxt is written below.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);

    std::string fxt = write("dup.fxt", "K a\r\nk b\r\n");
    Outcome d = run({"decode", fxt, "-o", target});
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.err, fxt + ":2: column 1: A key with the name of \"k\" already exists (line 1)\n");
    EXPECT_EQ(quillet::files::ReadFileOrThrow(target), "previous contents");
}

// Covers rows whose text would not survive as a plain line, and that encode reads the escaped form
// back to the same save.
TEST_F(FxtconvProgram, DecodeEscapesRowsThePlainLineCannotCarry)
{
    std::string fxt = write("in.fxt", "END Hello\xB0\r\nK2 \x7F\r\n");
    Outcome r = run({"decode", fxt, "-o", path("in.txt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
    // Code B0 decodes to a blank at the end of the row, which appears as \x20 in a line that
    // starts with "#\". The second row needs no escape and stays plain, so the form is chosen row
    // by row.
    EXPECT_EQ(quillet::files::ReadFileOrThrow(path("in.txt")), "#\\END Hello\\x20\nK2 Б\n");
    Outcome back = run({"encode", path("in.txt")});
    EXPECT_EQ(back.out, editorSave("END Hello\xB0\r\nK2 \x7F\r\n"));
    // The file holds Latin P, a and o around code 7F. With --cyrillic these look-alikes come out
    // as the Cyrillic letters, which gives "РаБо" instead of a mixture of alphabets.
    EXPECT_EQ(run({"decode", "--cyrillic", write("ru.fxt", "K Pa\x7Fo\r\n")}).out, "K РаБо\n");
}

// Runs check on clean and faulty files, alone and together. Findings go to standard output as the
// result of the command, and a clean file prints nothing at all.
TEST_F(FxtconvProgram, CheckReportsFindingsAndTheirExitStatus)
{
    std::string clean = write("clean.fxt", kFxt);
    std::string bad = write("bad.fxt", "A ~q~\r\na x\r\n");
    Outcome ok = run({"check", clean});
    EXPECT_EQ(ok.status, 0);
    EXPECT_TRUE(ok.out.empty() && ok.err.empty()) << ok.out << ok.err;

    Outcome found = run({"check", clean, bad});
    EXPECT_EQ(found.status, 1);
    // Columns count from the start of the line, name included: in "A ~q~" the token begins at
    // column 3. The repeated name is reported at its own line and points back to the first one.
    EXPECT_EQ(found.out, bad + ":1: column 3: unknown token \"~q~\"\n" + bad
                             + ":2: column 1: A key with the name of \"a\" already exists (line 1)\n");

    // A file that cannot be read outranks findings; the others are still checked.
    Outcome failed = run({"check", bad, path("missing.fxt"), clean});
    EXPECT_EQ(failed.status, 2);
    // The same output as before, although a missing file stood between the two: neither the
    // findings nor the clean file after it are affected by the failure.
    EXPECT_EQ(failed.out, found.out);

    std::string txt = write("in.txt", "K д ok\nL 😀\n");
    Outcome text = run({"check", "--text", txt});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, txt + ":2: column 3: \"😀\" (U+1F600) cannot be written in Windows-1251\n");

    // A clean Russian text passes: its look-alike letters are notes, shown
    // with --notes only, and they do not fail the check.
    std::string russian = write("ru.txt", "K Работа сделана\n");
    Outcome passes = run({"check", "--text", russian});
    EXPECT_EQ(passes.status, 0);
    EXPECT_TRUE(passes.out.empty()) << passes.out;
    Outcome notes = run({"check", "--text", "--notes", russian});
    EXPECT_EQ(notes.status, 0);
    // Just the first note is compared, as a prefix, because the same text has more look-alike
    // letters and each may add a line.
    EXPECT_EQ(notes.out.rfind(russian + ":1: column 3: note: \"Р\" (U+0420) is not in the font map "
                                        "and is written as the fallback \"P\" (U+0050)\n", 0), 0u)
        << notes.out;
}

// A NUL ends the text for the editor: check finds it, decode and po export
// warn of it and write the rows before it.
TEST_F(FxtconvProgram, ANulByteIsAFindingOfCheckAndAWarningOfDecodeAndExport)
{
    // The length is given because the constructor would otherwise stop at the NUL. It counts 5
    // bytes for the first row, 4 for "B 2" with the NUL, 2 for the line end and 5 for the last
    // row: 16. The 7 bytes after the NUL are that line end and the last row.
    const std::string nul = write("cut.fxt", std::string("A 1\r\nB 2\0\r\nC 3\r\n", 16));
    const std::string said = nul + ":2: column 4: %sa NUL byte ends the text here: the 7 bytes after it are not "
                                   "read, and the editor's Save drops them\n";
    // Fills the place of %s in a copy of the message, so the same wording serves as a finding with
    // no prefix and as a warning.
    auto with = [&](const std::string &kind) {
        std::string s = said;
        return s.replace(s.find("%s"), 2, kind);
    };
    Outcome check = run({"check", nul});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, with(""));

    Outcome decode = run({"decode", nul});
    EXPECT_EQ(decode.status, 0);
    // The row that the NUL cuts short is still written with the text before it. Only what follows,
    // row C here, is lost.
    EXPECT_EQ(decode.out, "A 1\nB 2\n");
    EXPECT_EQ(decode.err, with("warning: "));

#ifndef _WIN32 // no PO catalogues in the Windows build
    Outcome pot = run({"po", "export", nul});
    EXPECT_EQ(pot.status, 0);
    EXPECT_NE(pot.out.find("msgctxt \"B\""), std::string::npos) << pot.out;
    EXPECT_EQ(pot.err, with("warning: "));
    // Here the NUL is in the translation and the original is whole, so the warning must name the
    // translation's path.
    Outcome po = run({"po", "export", write("ok.fxt", "A 1\r\n"), "--translation", nul});
    EXPECT_EQ(po.status, 0);
    EXPECT_EQ(po.err, with("warning: "));
#endif
}

// Compares a translation with its source row by row. The complete file must be silent, and the
// partial one has a different problem in each of its five rows as well as a row left out.
TEST_F(FxtconvProgram, CheckAgainstTheSourceReportsEachRowAndLongNames)
{
    const std::string original = write("en.fxt", "# original\r\nHELLO Hello~n~world\r\nBYE Bye\r\n"
                                                 "JUMP Press ~k~~PED_JUMPING~\r\nGONE Not translated\r\n"
                                                 "COLOUR ~r~Red\r\n");
    // Tokens equal those of the source and "hello" matches HELLO regardless of case, so nothing
    // may be reported.
    const std::string done = write("done.fxt", "hello Privet~n~mir\r\nBYE Poka\r\nJUMP Zhmi ~k~~PED_JUMPING~\r\n"
                                               "GONE Ushel\r\nCOLOUR ~r~Krasny\r\n");
    // The token and name findings alone: the other checks are the next test's.
    Outcome clean = run({"check", "--checks=none", "--source", original, done});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");

    const std::string partial = write("ru.fxt", "HELLO Privet mir\r\nBYE Bye\r\nJUMP Zhmi ~k~~PED_FIREWEAPON~ ~\r\n"
                                                "COLOUR ~r~~r~Krasny\r\nEXTRANAME Lishnee\r\n");
    Outcome found = run({"check", "--checks", "none", "--source", original, partial});
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.out,
              partial + ":1: \"~n~\" missing: 1 in the source, 0 here\n"
                  + partial + ":2: untranslated: the text is the source text\n"
                  + partial + ":3: column 31: \"~\" is not closed\n"
                  + partial + ":3: \"~\" left open extra: 0 in the source, 1 here\n"
                  + partial + ":3: \"~k~~PED_FIREWEAPON~\" extra: 0 in the source, 1 here\n"
                  + partial + ":3: \"~k~~PED_JUMPING~\" missing: 1 in the source, 0 here\n"
                  + partial + ":4: \"~r~\" extra: 1 in the source, 2 here\n"
                  + partial + ":5: column 1: name \"EXTRANAME\" is longer than the game reads "
                              "(9 characters, at most 7)\n"
                  + partial + ":5: \"EXTRANAME\" is not in the source text\n"
                  + original + ":5: \"GONE\" is only in the source text\n");

    // Without a source only the long name is found.
    Outcome plain = run({"check", partial});
    EXPECT_EQ(plain.status, 1);
    // An open "~" is visible in the row itself, so it is reported with or without a source. The
    // token counts, the untranslated row and the unknown name need the comparison and drop out.
    EXPECT_EQ(plain.out, partial + ":3: column 31: \"~\" is not closed\n" + partial
                             + ":5: column 1: name \"EXTRANAME\" is longer than the game reads "
                               "(9 characters, at most 7)\n");
}

// Runs the checks against a source one kind at a time, then in combination, and last with options
// that must be refused.
TEST_F(FxtconvProgram, CheckAgainstTheSourceReportsEachKindOfCheckWithItsColumn)
{
    const std::string original = write("en.fxt", "A1 Get in the car.\r\nA2 Get in the car.\r\nB1 Go home\r\n"
                                                 "C1 Pay $100!\r\nD1 Hello\r\nE1 Work\r\nF1 Fine.\r\n");
    // Each row but F1 fails one kind; A1 and A2 disagree with each other.
    const std::string translation = write("ru.fxt", "A1 Sadis v mashinu.\r\nA2 Sadis v avto.\r\nB1 Idi  domoj\r\n"
                                                    "C1 Plati $10!\r\nD1 Zdravstvuj\r\nE1 Rabota rabota\r\n"
                                                    "F1 Horosho\r\n");
    const std::string t = translation + ":";
    // The checks member is the value given to --checks, and out is the complete output expected
    // for it. An empty out means that the run must also end with status 0.
    struct Kind
    {
        const char *checks;
        std::string out;
    };
    // Columns include the name and its blank, so the text starts at column 4. In "B1 Idi  domoj"
    // the double blank begins at 7. For the length, "Hello" allows 5 x 1.5 = 7.5 characters and
    // the translation has 10; "Work" allows 6 and has 13. "Go home" allows 10.5, so the 10
    // characters of row B1 just pass.
    const std::vector<Kind> kinds = {
        {"inconsistent",
         t + "1: column 4: inconsistent: the same source text is translated otherwise in \"A2\"\n" + t
             + "2: column 4: inconsistent: the same source text is translated otherwise in \"A1\"\n"},
        {"spaces", t + "3: column 7: spaces: a double space the source does not have\n"},
        {"repeated-word", t + "6: column 11: repeated word: \"rabota\" twice in a row\n"},
        {"end-punctuation",
         t + "7: column 10: end punctuation: the source ends with \".\", this text with no punctuation\n"},
        {"numbers", t + "4: column 11: numbers: the source has 100, this text 10\n"},
        {"length", t + "5: column 4: length: 10 characters, more than 150 % of the source's 5\n"
                       + t + "6: column 4: length: 13 characters, more than 150 % of the source's 4\n"},
        {"mixed-script", ""}, // no Cyrillic here; the unit tests have it
    };
    // Each kind runs alone and its whole output is compared, so a finding of another kind that
    // slips in is noticed as well.
    for (const Kind &k : kinds) {
        Outcome found = run({"check", "--checks", k.checks, "--source", original, translation});
        EXPECT_EQ(found.out, k.out) << k.checks;
        EXPECT_EQ(found.status, k.out.empty() ? 0 : 1) << k.checks;
    }
    // A wider share lets the long rows pass; all the kinds at once, by line.
    Outcome wide = run({"check", "--checks=length,spaces", "--length-share=400", "--source", original, translation});
    EXPECT_EQ(wide.out, t + "3: column 7: spaces: a double space the source does not have\n");
    Outcome all = run({"check", "--source", original, translation});
    EXPECT_EQ(all.status, 1);
    EXPECT_NE(all.out.find(t + "4: column 11: numbers"), std::string::npos);
    EXPECT_LT(all.out.find(t + "3:"), all.out.find(t + "4:"));

    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"check", "--checks=spelling", "--source", original, translation}, "unknown check \"spelling\""},
        {{"check", "--length-share=50", "--source", original, translation}, "at least 100"},
        {{"check", "--checks=all", translation}, "--checks needs --source"},
        {{"decode", "--checks=all", translation}, "--checks is an option of check only"},
    };
    for (const auto &[args, message] : refused) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

// Pairs the two files by name and writes one unit for each row that has a real translation. B1
// still has the source's text and C1 has no row in the translation, so neither is a pair.
TEST_F(FxtconvProgram, TmxExportWritesTheTranslatedEntries)
{
    const std::string original = write("en.fxt", "A1 Get in the car & go.\r\nB1 Not yet\r\nC1 Left out\r\n");
    const std::string translation = write("ru.fxt", "a1 Sadis & edi.\r\nB1 Not yet\r\n");
    const std::string tmx = path("out.tmx");
    Outcome done = run({"tmx", "export", original, translation, "-o", tmx});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.err, "");
    const std::string bytes = read(tmx);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    // The unit takes the source's spelling A1 although the translation says a1, and "&" has to
    // appear as "&amp;" for the output to be valid XML.
    EXPECT_NE(bytes.find("    <tu tuid=\"A1\">\n"
                         "      <tuv xml:lang=\"en\"><seg>Get in the car &amp; go.</seg></tuv>\n"
                         "      <tuv xml:lang=\"ru\"><seg>Sadis &amp; edi.</seg></tuv>\n"
                         "    </tu>\n"),
              std::string::npos)
        << bytes;
    EXPECT_EQ(bytes.find("B1"), std::string::npos); // still the source's text
    EXPECT_EQ(run({"tmx", "export", original, translation}).out, bytes);

    const std::string duplicate = write("dup.fxt", "A1 x\r\na1 y\r\n");
    // A repeated name makes the pairing unclear, so the export is refused with status 1 and its
    // output must not come into being. The two calls at the end are wrong usage instead and give
    // 2.
    Outcome refused = run({"tmx", "export", original, duplicate, "-o", path("never.tmx")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(duplicate + ":2:"), std::string::npos) << refused.err;
    EXPECT_EQ(read(path("never.tmx")), "<missing>");
    EXPECT_EQ(run({"tmx", "export", original}).status, 2);
    EXPECT_EQ(run({"tmx", "import", original, translation}).status, 2);
}

// check --spelling with the tests' own dictionary (tests/spelling/data),
// found through $DICPATH; the user's own words in a settings folder of the
// test's.
TEST_F(FxtconvProgram, CheckSpellingListsMisspeltWordsWhereTheyStand)
{
#ifdef _WIN32
    GTEST_SKIP() << "no Hunspell in the Windows build";
#endif
    // The program gets its dictionary path and settings folder from the environment it inherits
    // from this test process. The old values are kept here because the change outlasts this test.
    const QByteArray oldDicPath = qgetenv("DICPATH"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("DICPATH", SPELLING_DATA_DIR);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(path("config")));
    // Written as the editor's Save writes these texts with the shipped map,
    // which shows Latin H, a, o, p, e, c and y where the font draws the
    // Cyrillic ones.
    auto writeFxt = [&](const std::string &name, const std::string &utf8) {
        std::string display, fxt;
        EXPECT_TRUE(quillet::encoding::Utf8ToCp1251(utf8, display, nullptr));
        for (size_t at = 0, end; at < display.size(); at = end + 2) {
            end = display.find("\r\n", at);
            fxt += GXT2Rus::DisplayToGame(display.substr(at, end - at)) + "\r\n";
        }
        return write(name, fxt);
    };
    // Holds what must not be taken for a misspelt word: a comment, tokens, the Latin name CJ, a
    // number and punctuation, beside words written partly with Latin look-alikes.
    const std::string clean = writeFxt("clean.fxt", "# saved\r\nA1 Haжми ~k~~PED_FIREWEAPON~ и пpиeзжaй\r\n"
                                                    "A2 ~g~Haйди CJ, 500 мaшину!\r\n");
    const std::string faulty = writeFxt("faulty.fxt", "A1 Haйди мaшыну\r\n\r\nTHIRD ~r~cкaлду и гopaд\r\n");

    Outcome passes = run({"check", "--spelling", clean});
    EXPECT_EQ(passes.status, 0) << passes.err;
    EXPECT_EQ(passes.out, "");
    Outcome found = run({"check", "--spelling", faulty});
    EXPECT_EQ(found.status, 1) << found.err;
    // Lines and columns of the file, words as the editor shows them.
    EXPECT_EQ(found.out, faulty + ":1: column 10: word \"мaшынy\"\n" + faulty + ":3: column 10: word \"cкaлдy\"\n"
                             + faulty + ":3: column 19: word \"гopaд\"\n");
    // Without --spelling the same file passes.
    EXPECT_EQ(run({"check", faulty}).status, 0);

    // A word the editor added to the user's dictionary passes.
    std::filesystem::create_directories(path("config") + "/quillet");
    // The words are stored in Cyrillic letters, one of them in capitals, while the file has
    // look-alikes in lower case. Both must still match, so neither difference counts.
    quillet::files::WriteFileSafely(path("config") + "/quillet/user-words.txt", "горад\nМАШЫНУ\n");
    EXPECT_EQ(run({"check", "--spelling", faulty}).out, faulty + ":3: column 10: word \"cкaлдy\"\n");

    Outcome misused = run({"check", "--spelling", "--text", faulty});
    EXPECT_EQ(misused.status, 2);
    EXPECT_NE(misused.err.find("--spelling checks FXT files"), std::string::npos) << misused.err;

    // Writes the saved values back for the tests that follow in this process. The checks above are
    // EXPECTs, which do not leave the function, so a failed one still gets here.
    qputenv("DICPATH", oldDicPath);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

// check --source --glossary: a row whose source holds a term and whose
// translation misses the agreed one, in both glossary formats.
TEST_F(FxtconvProgram, CheckGlossaryReportsTermsNotTranslatedAsAgreed)
{
    const std::string original = write("en.fxt", "A1 Drive to Grove Street\r\nA2 Get the car\r\nA3 No term\r\n");
    // The agreed term is written in capitals here and must still be accepted. A3 has no term in
    // its source and is not judged.
    const std::string faithful = write("good.fxt", "A1 Edi na GRUV-STRIT\r\nA2 Beri mashina\r\nA3 Net\r\n");
    const std::string faulty = write("bad.fxt", "A1 Edi na ulicu Grove\r\nA2 Beri mashina\r\nA3 Net\r\n");
    const std::string csv = write("terms.csv", "source,translation\nGrove Street,Gruv-strit,the home street\ncar,mashina\n");
    // This glossary has just the street name, while the CSV also has "car". The faulty file goes
    // wrong in the street name alone, so both formats lead to the same output.
    const std::string tbx = write("terms.tbx", "<tbx><text><body><conceptEntry>"
                                               "<langSec xml:lang=\"en\"><termSec><term>Grove Street</term></termSec></langSec>"
                                               "<langSec xml:lang=\"ru\"><termSec><term>Gruv-strit</term></termSec></langSec>"
                                               "</conceptEntry></body></text></tbx>");
    for (const std::string &glossary : {csv, tbx}) {
        // --checks none switches off the other comparisons with the source but not the glossary,
        // so an exact match of the output is possible.
        Outcome good = run({"check", "--checks", "none", "--source", original, "--glossary", glossary, faithful});
        EXPECT_EQ(good.status, 0) << good.out << good.err;
        EXPECT_EQ(good.out, "");
        Outcome bad = run({"check", "--checks", "none", "--source", original, "--glossary", glossary, faulty});
        EXPECT_EQ(bad.status, 1) << bad.err;
        EXPECT_EQ(bad.out, faulty + ":1: column 4: glossary: \"Grove Street\" is translated as \"Gruv-strit\"\n");
    }
    // Without --glossary the faulty file passes; a broken glossary is refused
    // with its line, and --glossary needs a source.
    EXPECT_EQ(run({"check", "--checks", "none", "--source", original, faulty}).status, 0);
    // The second line has no comma and so no translation. A glossary that cannot be read counts as
    // a problem of the call, with status 2, and not as a finding in the translation.
    const std::string broken = write("broken.csv", "car,mashina\nGrove Street\n");
    Outcome refused = run({"check", "--source", original, "--glossary", broken, faulty});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("broken.csv\": line 2: no translation"), std::string::npos) << refused.err;
    EXPECT_EQ(run({"check", "--glossary", csv, faulty}).status, 2);
}

TEST_F(FxtconvProgram, AGivenFontMapReplacesTheOneBesideTheProgram)
{
    // Code 0x41 shows "Ж" in this map.
    std::string map = write("map.dtf", "SYMB= !\"#$%&'()*+,-./0123456789:;<=>?@\xC6" "BC\r\n");
    std::string fxt = write("in.fxt", "K ABC\r\n");
    // Without the option the map beside the program is used and "A" stays "A". This shows that the
    // "Ж" in the next two results comes from the given map, in both ways of writing the option.
    EXPECT_EQ(run({"decode", fxt}).out, "K ABC\n");
    EXPECT_EQ(run({"decode", "--font-map", map, fxt}).out, "K ЖBC\n");
    EXPECT_EQ(run({"decode", "--font-map=" + map, fxt}).out, "K ЖBC\n");

    std::string empty = write("empty.dtf", "no map line\r\n");
    Outcome r = run({"decode", "--font-map", empty, fxt});
    // A map that reads badly is a warning and not an error, so decode still finishes with status
    // 0.
    EXPECT_EQ(r.status, 0);
    // Such a map writes Latin letters as spaces: fxtconv says so as the
    // editor does at its start-up.
    EXPECT_EQ(r.err, "fxtconv: warning: the font map \"" + empty + "\" cannot write back 128 of the 144 game "
                     "codes it reads: a text read with it and saved again gets spaces or other codes there\n");
    // The shipped map under another name and in another folder gives no warning, so the warning
    // depends on the map's contents and not on the use of --font-map.
    EXPECT_TRUE(run({"decode", "--font-map", write("usable.dtf", quillet::files::ReadFileOrThrow(SHIPPED_FONT_MAP)), fxt})
                    .err.empty());
}

TEST_F(FxtconvProgram, AMissingFontMapBesideTheProgramIsAFileError)
{
    // The copy lies alone in the temporary folder, with no FONTS.dtf beside it. The real program
    // has one there, as the test above shows, so it could not be used for this case.
    const QString copy = QString::fromStdString(CopyProgram(FXTCONV_PATH, m_dir.path().toStdString(), "fxtconv"));
    std::string fxt = write("in.fxt", "K a\r\n");
    Outcome r = run({"decode", fxt}, {}, copy);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Файл FONTS.dtf не найден."), std::string::npos) << r.err;
    // The message must give the full path beside the copy, which shows where the map was looked
    // for. The separators are converted because the message uses the platform's own form.
    const QString map = QDir::toNativeSeparators(QString::fromStdString(path("FONTS.dtf")));
    EXPECT_NE(r.err.find(map.toStdString()), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

namespace {

// Runs one of gettext's own programs, which must be installed (scripts/setup.sh --test).
Outcome gettextTool(const std::string &program, const std::vector<std::string> &args)
{
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
    // An EXPECT with a hint instead of an ASSERT, because the function returns a value and a fatal
    // assertion cannot be used in it.
    EXPECT_FALSE(found.isEmpty()) << program << " is missing: install gettext (scripts/setup.sh --test)";
    QStringList list;
    for (const std::string &a : args)
        list << QString::fromStdString(a);
    QProcess p;
    p.start(found, list);
    EXPECT_TRUE(p.waitForFinished(30000));
    Outcome r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// The msgctxt of every message of a catalogue, in order.
std::vector<std::string> contextsOf(const std::string &po)
{
    std::vector<std::string> names;
    // The newline in the pattern ties the match to the start of a line, so obsolete entries ("#~
    // msgctxt") are not counted. The pattern is 10 characters long, hence the offset below. A name
    // ends at the next quote, so names with an escaped quote would be cut short.
    for (size_t at = po.find("\nmsgctxt \""); at != std::string::npos; at = po.find("\nmsgctxt \"", at + 1)) {
        const size_t from = at + 10;
        names.push_back(po.substr(from, po.find('"', from) - from));
    }
    return names;
}

} // namespace

// Brings a translation from one version of its source to the next and compares the report, the new
// file and the row states beside it. Then it repeats the update without the gone rows, and last
// with an input that is refused.
TEST_F(FxtconvProgram, UpdateBringsATranslationToTheNewSourceWithItsStatesBeside)
{
    // Between the two sources KEEP stays the same, EDIT and LEFT change their text, GONE
    // disappears, NEW1 appears, and OLDN turns into NEWN with the same text, which is how a rename
    // is recognised.
    const std::string oldSource = write("en1.fxt", "KEEP Hello\r\nEDIT Find the car\r\nGONE Old line\r\n"
                                                   "OLDN Rename me\r\nLEFT Press start\r\n");
    const std::string newSource = write("en2.fxt", "NEW1 Brand new\r\nKEEP Hello\r\nEDIT Find the truck\r\n"
                                                   "NEWN Rename me\r\nLEFT Press any key\r\n");
    // LEFT still has the old source's text, so it counts as not translated. The update can give it
    // the new source text without losing anyone's work.
    const std::string translation = write("ru.fxt", "KEEP Privet\r\nEDIT Naidi mashinu\r\nGONE Staraya\r\n"
                                                    "OLDN Pereimenui\r\nLEFT Press start\r\n");
    write("ru.fxt.qstates", "[OLDN]\nnote keep this\n");
    const std::string out = path("ru2.fxt");
    Outcome kept = run({"update", oldSource, newSource, translation, "-o", out});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.err, "");
    // Two rows changed but one is marked, because LEFT has no translation to review. A rename
    // counts as an addition and as an entry gone: NEWN is among the added names and OLDN among the
    // gone ones.
    EXPECT_EQ(kept.out, "2 rows changed (1 marked needs review), 2 entries added (1 renamed), 2 entries gone (kept)\n"
                        "changed: EDIT\nchanged: LEFT\nadded: NEW1\nadded: NEWN\nrenamed: OLDN -> NEWN\n"
                        "gone: GONE\ngone: OLDN\n");
    // Each added entry after the row of the one before it in the new source.
    EXPECT_EQ(quillet::files::ReadFileOrThrow(out),
              editorSave("NEW1 Brand new\r\nKEEP Privet\r\nEDIT Naidi mashinu\r\nNEWN Pereimenui\r\n"
                         "GONE Staraya\r\nOLDN Pereimenui\r\nLEFT Press any key\r\n"));
    // EDIT keeps the source text it was translated from, so a reviewer can see what changed. NEWN
    // gets a copy of the note of OLDN. NEW1 and LEFT are untranslated and have no section.
    EXPECT_EQ(quillet::files::ReadFileOrThrow(out + ".qstates"),
              "# Quillet (Rus) row states, format 1\n"
              "\n[KEEP]\nsource Hello\n"
              "\n[EDIT]\nneeds-review\nsource Find the car\n"
              "\n[NEWN]\nneeds-review\nsource Rename me\nnote keep this\n"
              "\n[OLDN]\nnote keep this\n");
    // The translation itself is left as it was.
    EXPECT_EQ(quillet::files::ReadFileOrThrow(translation), "KEEP Privet\r\nEDIT Naidi mashinu\r\nGONE Staraya\r\n"
                                                             "OLDN Pereimenui\r\nLEFT Press start\r\n");

    // Starts again from the same three inputs and overwrites the first result, so the gone rows
    // are missing because of the option and not because of the earlier run.
    Outcome removed = run({"update", oldSource, newSource, translation, "--remove-gone", "-o", out});
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_NE(removed.out.find("2 entries gone (removed)\n"), std::string::npos) << removed.out;
    EXPECT_NE(removed.out.find("removed: GONE\nremoved: OLDN\n"), std::string::npos) << removed.out;
    EXPECT_EQ(quillet::files::ReadFileOrThrow(out),
              editorSave("NEW1 Brand new\r\nKEEP Privet\r\nEDIT Naidi mashinu\r\nNEWN Pereimenui\r\n"
                         "LEFT Press any key\r\n"));

    // A refused name in an input: nothing written.
    const std::string twice = write("twice.fxt", "A x\r\na y\r\n");
    const std::string untouched = path("untouched.fxt");
    Outcome refused = run({"update", oldSource, twice, translation, "-o", untouched});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "fxtconv: " + twice + ": A key with the name of \"a\" already exists\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(untouched)));
}

// Every state through a PO catalogue and gettext's own tools, as a
// translator working in another tool meets them, and back.
TEST_F(FxtconvProgram, EveryStateMakesThePoRoundTripThroughGettextsTools)
{
#ifdef _WIN32
    GTEST_SKIP() << "no PO catalogues in the Windows build";
#endif
    // The rows cover the states one by one: EDIT needs review, DONE is translated, OKAY is
    // reviewed although it equals its source, LEFT is untranslated and has no section, and NOTE
    // has a note.
    const std::string original = write("en.fxt", "EDIT Find the truck\r\nDONE Done\r\nOKAY OK\r\n"
                                                 "LEFT Press start\r\nNOTE Noted\r\n");
    const std::string translation = write("ru.fxt", "EDIT Naidi\r\nDONE Gotovo\r\nOKAY OK\r\nLEFT Press start\r\n"
                                                    "NOTE Zametka\r\n");
    // The doubled backslash puts the two characters \n into the file, which is how a note of two
    // lines stays on one line of the state file. The bytes after it are UTF-8 and test that a note
    // survives beyond ASCII.
    const std::string states = "# Quillet (Rus) row states, format 1\n"
                               "\n[EDIT]\nneeds-review\nsource Find the car\n"
                               "\n[DONE]\nsource Done\n"
                               "\n[OKAY]\nreviewed\nsource OK\n"
                               "\n[NOTE]\nsource Noted\nnote first line\\n\xD0\xB2\xD1\x82\xD0\xBE\xD1\x80\xD0\xB0\xD1\x8F \xE2\x9C\x93\n";
    write("ru.fxt.qstates", states);
    const std::string po = path("ru.po");
    // No option names the state file. It is found through the translation's name with .qstates
    // added, so the two have to lie side by side.
    ASSERT_EQ(run({"po", "export", original, "--translation", translation, "-o", po}).status, 0);

    // Straight back: the same states.
    const std::string back = path("back.fxt");
    Outcome imported = run({"po", "import", po, "--original", original, "-o", back});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(quillet::files::ReadFileOrThrow(back), editorSave(quillet::files::ReadFileOrThrow(translation)));
    // Compared byte for byte with the text written above, so the order of the sections and the
    // form of the note must survive the catalogue as well.
    EXPECT_EQ(quillet::files::ReadFileOrThrow(back + ".qstates"), states);

    // gettext counts as fuzzy what needs review and what is left as its source.
    Outcome fuzzy = gettextTool("msgattrib", {"--only-fuzzy", po});
    ASSERT_EQ(fuzzy.status, 0) << fuzzy.err;
    EXPECT_EQ(contextsOf(fuzzy.out), std::vector<std::string>({"EDIT", "LEFT"})) << fuzzy.out;
    // msgfmt prints its statistics on standard error. Of the five rows EDIT and LEFT are fuzzy,
    // which leaves three. The compiled catalogue is not needed and goes to /dev/null.
    Outcome statistics = gettextTool("msgfmt", {"--statistics", "-o", "/dev/null", po});
    EXPECT_NE(statistics.err.find("3 translated messages, 2 fuzzy translations"), std::string::npos) << statistics.err;

    // A new version of the source as a template, merged by msgmerge.
    const std::string newer = write("en2.fxt", "EDIT Find the red truck\r\nDONE Done!\r\nOKAY OK\r\n"
                                               "LEFT Press start\r\nNOTE Noted\r\nNEW1 Brand new\r\n");
    const std::string pot = path("en2.pot");
    ASSERT_EQ(run({"po", "export", newer, "-o", pot}).status, 0);
    const std::string merged = path("merged.po");
    // --previous keeps the earlier msgid in an entry that becomes fuzzy. The import below needs
    // it: it must give "Done" as the source of DONE, while the new source file has just "Done!".
    Outcome merge = gettextTool("msgmerge", {"--previous", "-q", "-o", merged, po, pot});
    ASSERT_EQ(merge.status, 0) << merge.err;
    const std::string result = path("merged.fxt");
    Outcome afterMerge = run({"po", "import", merged, "--original", newer, "-o", result});
    ASSERT_EQ(afterMerge.status, 0) << afterMerge.err;
    // The old translations stay even where the source has changed, and NEW1, which has none, takes
    // the new source's text.
    EXPECT_EQ(quillet::files::ReadFileOrThrow(result),
              editorSave("EDIT Naidi\r\nDONE Gotovo\r\nOKAY OK\r\nLEFT Press start\r\nNOTE Zametka\r\n"
                         "NEW1 Brand new\r\n"));
    EXPECT_EQ(quillet::files::ReadFileOrThrow(result + ".qstates"),
              "# Quillet (Rus) row states, format 1\n"
              "\n[EDIT]\nneeds-review\nsource Find the car\n" // still what it was translated from
              "\n[DONE]\nneeds-review\nsource Done\n"         // its msgid changed
              "\n[OKAY]\nreviewed\nsource OK\n"
              "\n[NOTE]\nsource Noted\nnote first line\\n\xD0\xB2\xD1\x82\xD0\xBE\xD1\x80\xD0\xB0\xD1\x8F \xE2\x9C\x93\n");

    // Fuzzy cleared in another tool and a comment added there: translated
    // from the source of now (a text left as its source, accepted so), with
    // the note.
    Outcome cleared = gettextTool("msgattrib", {"--clear-fuzzy", "--clear-previous", "-o", merged, merged});
    ASSERT_EQ(cleared.status, 0) << cleared.err;
    std::string edited = quillet::files::ReadFileOrThrow(merged);
    const size_t done = edited.find("msgctxt \"DONE\"");
    ASSERT_NE(done, std::string::npos) << edited;
    // A translator's comment belongs before the msgctxt line of its entry. The found position is
    // the start of that line, so the new line goes in directly above it.
    edited.insert(done, "# checked by the editor\n");
    write("merged.po", edited);
    ASSERT_EQ(run({"po", "import", merged, "--original", newer, "-o", result}).status, 0);
    // LEFT now has a section: its text still equals the source but is no longer fuzzy, which is
    // read as reviewed. NEW1 has no translation and still gets none.
    EXPECT_EQ(quillet::files::ReadFileOrThrow(result + ".qstates"),
              "# Quillet (Rus) row states, format 1\n"
              "\n[EDIT]\nsource Find the red truck\n"
              "\n[DONE]\nsource Done!\nnote checked by the editor\n"
              "\n[OKAY]\nreviewed\nsource OK\n"
              "\n[LEFT]\nreviewed\nsource Press start\n"
              "\n[NOTE]\nsource Noted\nnote first line\\n\xD0\xB2\xD1\x82\xD0\xBE\xD1\x80\xD0\xB0\xD1\x8F \xE2\x9C\x93\n");
}

// Runs the same check twice, first without row states and then with them, so the difference in the
// output comes from the state file alone.
TEST_F(FxtconvProgram, CheckAgainstTheSourceHonoursTheRowStates)
{
    const std::string original = write("en.fxt", "OK OK\r\nMENU Menu\r\nGO Go ~n~\r\n");
    const std::string translation = write("ru.fxt", "OK OK\r\nMENU Menyu\r\nGO Idi\r\n");
    Outcome before = run({"check", "--source", original, translation});
    EXPECT_EQ(before.out, translation + ":1: untranslated: the text is the source text\n" + translation
                              + ":3: \"~n~\" missing: 1 in the source, 0 here\n");
    // Reviewed accepts a text left as its source, never a token problem;
    // needs review is a finding of its own.
    write("ru.fxt.qstates", "[OK]\nreviewed\n[GO]\nreviewed\n[MENU]\nneeds-review\n");
    Outcome after = run({"check", "--source", original, translation});
    EXPECT_EQ(after.status, 1);
    // The finding for the reviewed first row is gone and MENU has gained one. GO is marked
    // reviewed too, yet its missing token is still reported.
    EXPECT_EQ(after.out, translation + ":2: needs review\n" + translation
                             + ":3: \"~n~\" missing: 1 in the source, 0 here\n");
}
