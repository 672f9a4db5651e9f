/*
 * Checks that TourIndex turns a script into one entry per snapshot that names a file, each with
 * the file and a caption, and that its HTML page escapes both.
 */
#include "sim/TourIndex.h"

#include <gtest/gtest.h>

TEST(TourIndex, EachSnapshotTakesTheLastCommentBlockSinceTheLastOne)
{
    // The first snapshot's caption is the heading "Notes" joined by a space to the comment line
    // under it; the earlier "pattern lock" block is left out because a command line comes between
    // it and the snapshot.
    auto entries = TourIndex::entries("# --- The pattern lock ----\n"
                                      "store put A string yes\n"
                                      "# --- Notes ---\n"
                                      "# Notes asks for the pattern.\n"
                                      "snapshot springboard 1-lock.png\n"
                                      "springboard draw 1 2\n"
                                      "snapshot springboard \"2 wrong.png\"\n"
                                      "  # A later one.\n"
                                      "snapshot settings 3-root.png\n"
                                      "snapshot settings\n");
    // Four snapshot lines but three entries: the last one names no file.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].file, "1-lock.png");
    EXPECT_EQ(entries[0].caption, "Notes Notes asks for the pattern.");
    EXPECT_EQ(entries[1].file, "2 wrong.png");
    // Without a comment of its own, the file name says what it shows.
    EXPECT_EQ(entries[1].caption, "Wrong");
    // An indented comment still counts, and belongs only to the snapshot right after it.
    EXPECT_EQ(entries[2].caption, "A later one.");
}

TEST(TourIndex, CaptionsAndFileNamesAreEscaped)
{
    auto page = TourIndex::html("T", { { "a\"<b>.png", "x < y & z" } });
    EXPECT_NE(page.find("x &lt; y &amp; z"), std::string::npos);
    EXPECT_NE(page.find("src=\"a&quot;&lt;b&gt;.png\""), std::string::npos);
    // No raw tag from the input may survive anywhere in the page.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}
