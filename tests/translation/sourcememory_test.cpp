// The sources remembered per document in "SOURCES.ini": most recent first,
// one pair per document, at most kRememberedSources, forgotten on request,
// and a file edited by hand read as far as it makes sense.

#include "translation/sourcememory.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quillet::translation;

TEST(SourceMemory, KeepsOnePairPerDocumentMostRecentFirst)
{
    TempFolder folder;
    const std::string at = folder.folder();
    EXPECT_EQ(RememberedSource(at, "a.fxt"), ""); // no file yet

    RememberSource(at, "a.fxt", "en/a.fxt");
    RememberSource(at, "b.fxt", "en/b.fxt");
    RememberSource(at, "a.fxt", "en/a2.fxt");
    EXPECT_EQ(TempFolder::read(folder.file("SOURCES.ini")),
              "Document=a.fxt\r\nSource=en/a2.fxt\r\nDocument=b.fxt\r\nSource=en/b.fxt\r\n");
    EXPECT_EQ(RememberedSource(at, "a.fxt"), "en/a2.fxt");
    EXPECT_EQ(RememberedSource(at, "A.fxt"), ""); // paths compare as they are

    RememberSource(at, "a.fxt", "");
    EXPECT_EQ(RememberedSource(at, "a.fxt"), "");
    EXPECT_EQ(RememberedSource(at, "b.fxt"), "en/b.fxt");

    // A path that cannot be one line is not remembered; the file stays.
    RememberSource(at, "c\nd.fxt", "en/c.fxt");
    EXPECT_EQ(TempFolder::read(folder.file("SOURCES.ini")), "Document=b.fxt\r\nSource=en/b.fxt\r\n");
}

TEST(SourceMemory, KeepsTheLatestDocumentsOnlyAndSkipsStrayLines)
{
    TempFolder folder;
    const std::string at = folder.folder();
    for (int i = 0; i <= kRememberedSources; ++i)
        RememberSource(at, "doc" + std::to_string(i), "src" + std::to_string(i));
    EXPECT_EQ(RememberedSource(at, "doc0"), ""); // the oldest went
    EXPECT_EQ(RememberedSource(at, "doc1"), "src1");
    EXPECT_EQ(RememberedSource(at, std::to_string(kRememberedSources).insert(0, "doc")),
              "src" + std::to_string(kRememberedSources));

    folder.write("SOURCES.ini", "junk\r\nSource=lonely\r\nDocument=x.fxt\nSource=y.fxt\nDocument=z.fxt\n");
    EXPECT_EQ(RememberedSource(at, "x.fxt"), "y.fxt");
    EXPECT_EQ(RememberedSource(at, "z.fxt"), "");
}

} // namespace
