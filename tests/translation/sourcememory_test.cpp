// The sources remembered per document in "SOURCES.ini": most recent first,
// one pair per document, at most kRememberedSources, forgotten on request,
// and a file edited by hand read as far as it makes sense.

#include "translation/sourcememory.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace quillet::translation;

TEST(SourceMemory, KeepsOnePairPerDocumentMostRecentFirst)
{
    TempFolder folder;
    const std::string at = folder.folder();
    EXPECT_EQ(RememberedSource(at, "/t/a.fxt"), ""); // no file yet

    RememberSource(at, "/t/a.fxt", "/en/a.fxt");
    RememberSource(at, "/t/b.fxt", "/en/b.fxt");
    RememberSource(at, "/t/a.fxt", "/en/a2.fxt");
    EXPECT_EQ(TempFolder::read(folder.file("SOURCES.ini")),
              "Document=/t/a.fxt\r\nSource=/en/a2.fxt\r\nDocument=/t/b.fxt\r\nSource=/en/b.fxt\r\n");
    EXPECT_EQ(RememberedSource(at, "/t/a.fxt"), "/en/a2.fxt");
    EXPECT_EQ(RememberedSource(at, "/t/A.fxt"), ""); // paths compare as they are

    RememberSource(at, "/t/a.fxt", "");
    EXPECT_EQ(RememberedSource(at, "/t/a.fxt"), "");
    EXPECT_EQ(RememberedSource(at, "/t/b.fxt"), "/en/b.fxt");

    // A path that cannot be one line is not remembered; the file stays.
    RememberSource(at, "/t/c\nd.fxt", "/en/c.fxt");
    EXPECT_EQ(TempFolder::read(folder.file("SOURCES.ini")), "Document=/t/b.fxt\r\nSource=/en/b.fxt\r\n");
}

#ifndef _WIN32 // changes the current folder, which Windows keeps per drive
// Relative paths (a document named on the command line) are kept in full,
// so that started from another folder the editor does not take another
// file of that name for the document, nor its source.
TEST(SourceMemory, RelativePathsAreKeptInFull)
{
    TempFolder settings;
    TempFolder work;
    TempFolder elsewhere;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    const std::string here = std::filesystem::current_path().string();
    RememberSource(settings.folder(), "./doc.fxt", "en/doc.fxt");
    const std::string found = RememberedSource(settings.folder(), "doc.fxt");
    std::filesystem::current_path(elsewhere.path());
    const std::string foundElsewhere = RememberedSource(settings.folder(), "doc.fxt");
    std::filesystem::current_path(before);

    EXPECT_EQ(TempFolder::read(settings.file("SOURCES.ini")),
              "Document=" + here + "/doc.fxt\r\nSource=" + here + "/en/doc.fxt\r\n");
    EXPECT_EQ(found, here + "/en/doc.fxt");
    EXPECT_EQ(foundElsewhere, "") << "another folder's doc.fxt is another document";
}
#endif

TEST(SourceMemory, KeepsTheLatestDocumentsOnlyAndSkipsStrayLines)
{
    TempFolder folder;
    const std::string at = folder.folder();
    for (int i = 0; i <= kRememberedSources; ++i)
        RememberSource(at, "/doc" + std::to_string(i), "/src" + std::to_string(i));
    EXPECT_EQ(RememberedSource(at, "/doc0"), ""); // the oldest went
    EXPECT_EQ(RememberedSource(at, "/doc1"), "/src1");
    EXPECT_EQ(RememberedSource(at, std::to_string(kRememberedSources).insert(0, "/doc")),
              "/src" + std::to_string(kRememberedSources));

    folder.write("SOURCES.ini", "junk\r\nSource=lonely\r\nDocument=/x.fxt\nSource=/y.fxt\nDocument=/z.fxt\n");
    EXPECT_EQ(RememberedSource(at, "/x.fxt"), "/y.fxt");
    EXPECT_EQ(RememberedSource(at, "/z.fxt"), "");
}

} // namespace
