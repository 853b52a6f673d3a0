/*
 * Checks a text printer that lays prints out on a pixel cursor and queues them as commands for the
 * frame. Each test builds its own printer, feeds it prints, cursor pushes or reports, and reads
 * the result back through the command list, the cursor or the counters. Ending a frame is the step
 * that resets the cursor, ages the reports and empties the queue, so the order of prints and frame
 * ends matters in the longer tests.
 */
#include "graphics/sPrint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vx::sPrint;

TEST(sPrint, PrintsContinueFromTheCursorAndLineFeedsReturnToTheLineStart) {
    sPrint print;
    print.print("ab");
    // A line feed inside a print does not split it: the three calls give three commands, each
    // holding the cursor as it stood before its text.
    print.print("c\nde");
    print.printColor(0xFF00FF00u, "x");
    const auto commands = print.getCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].mX, 16);
    EXPECT_EQ(commands[0].mY, 16);
    EXPECT_EQ(commands[0].mColor, 0xFFFFFFFFu);
    EXPECT_EQ(commands[1].mX, 32);
    EXPECT_EQ(commands[1].mY, 16);
    // Line start 16 plus two letters, one line lower.
    EXPECT_EQ(commands[2].mX, 32);
    EXPECT_EQ(commands[2].mY, 32);
    EXPECT_EQ(commands[2].mColor, 0xFF00FF00u);
    EXPECT_EQ(commands[2].mText, "x");
}

TEST(sPrint, CursorCellsOfUtf8Text) {
    // The advance is in pixels: 8 for a half-width cell, 16 for a full one, 0 for malformed bytes.
    // In the cut sequence the two lead bytes add nothing and the letter adds 8.
    const struct {
        const char* name;
        const char* text;
        int advance;
    } cases[] = {
        {"ascii", "ab", 16},
        {"hiragana", "\xE3\x81\x82", 16},
        {"half-width katakana", "\xEF\xBD\xB1", 8},
        {"two-byte latin", "\xC3\xA9", 16},
        {"four-byte", "\xF0\x9F\x98\x80", 16},
        {"stray continuation", "\x80", 0},
        {"overlong lead", "\xC0\xAF", 0},
        {"cut sequence then letter",
         "\xE3\x81"
         "a",
         8},
        {"surrogate", "\xED\xA0\x80", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sPrint print;
        print.print("%s", c.text);
        // The second print's position shows where the first left the cursor, so the difference of
        // the two is the advance.
        print.print("!");
        const auto commands = print.getCommands();
        ASSERT_EQ(commands.size(), 2u);
        EXPECT_EQ(commands[1].mX - commands[0].mX, c.advance);
    }
}

TEST(sPrint, PushesPastTheStackReuseTheLastEntry) {
    sPrint print;
    print.pushLocate(100, 200);
    // Push i lands at depth i + 1, so 13 goes to entry 14, and 14 to 20 all write entry 15,
    // leaving 20 there.
    for (int i = 1; i <= 20; ++i) print.pushLocate(static_cast<float>(i), 5);
    float x = 0;
    float y = 0;
    print.getLocate(x, y);
    EXPECT_EQ(x, 20.0f);
    // Depth 21: the pops count down to 15 before entry 14 (the push at depth 14) shows again.
    for (int i = 0; i < 6; ++i) print.popLocate();
    print.getLocate(x, y);
    EXPECT_EQ(x, 20.0f);
    print.popLocate();
    print.getLocate(x, y);
    EXPECT_EQ(x, 13.0f);
    // setLocate keeps the line start: a push's 0.
    print.setLocate(50, 60);
    // The line feed returns x to 50 and lowers y from 60 to 76; the "c" then adds 8, giving 58.
    print.print("ab\nc");
    print.getLocate(x, y);
    EXPECT_EQ(x, 58.0f);
    EXPECT_EQ(y, 76.0f);
    // The frame's end brings the first position back.
    print.endFrame();
    print.getLocate(x, y);
    EXPECT_EQ(x, 16.0f);
    EXPECT_EQ(y, 16.0f);
}

TEST(sPrint, ReportsShowNewestFirstAgeAndGoByTag) {
    sPrint print;
    print.report(0xFF0000FFu, "old %d", 1);
    sPrint::REPORT_T* placed = print.reportFrames(10, 0xFF00FF00u, "placed");
    placed->mX = 300;
    placed->mY = 400;
    print.report(0xFFFFFFFFu, "tagged")->mTag = 77;
    print.report(0xFFFFFFFFu, "new");

    print.showReports();
    const auto commands = print.getCommands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].mText, "new\n");
    EXPECT_EQ(commands[0].mY, 16);
    EXPECT_EQ(commands[1].mText, "tagged\n");
    EXPECT_EQ(commands[1].mY, 32);
    EXPECT_EQ(commands[2].mText, "placed\n");
    EXPECT_EQ(commands[2].mX, 300);
    EXPECT_EQ(commands[2].mY, 400);
    // The placed report leaves the running position alone.
    EXPECT_EQ(commands[3].mText, "old 1\n");
    EXPECT_EQ(commands[3].mY, 48);
    EXPECT_EQ(commands[3].mColor, 0xFF0000FFu);

    print.removeReports(77);
    EXPECT_EQ(print.getReports().size(), 3u);
    for (int frame = 0; frame < 10; ++frame) print.endFrame();
    EXPECT_EQ(print.getReports().size(), 2u);
    // With the 10 frames above this makes 239, one short of the default lifetime.
    for (int frame = 10; frame < 239; ++frame) print.endFrame();
    EXPECT_EQ(print.getReports().size(), 2u);
    print.endFrame();  // the 240th frame
    EXPECT_TRUE(print.getReports().empty());
}

TEST(sPrint, AFrameThatOverflowsItsArenasDropsTheRestAndSaysSoOnce) {
    sPrint print;
    const std::string line(500, 'a');
    // 512 bytes per print: the text arena holds 32 of them.
    for (int i = 0; i < 40; ++i) print.print("%s", line.c_str());
    EXPECT_EQ(print.getCommands().size(), 32u);
    EXPECT_EQ(print.getDroppedCount(), 8u);
    // Short prints take 16 bytes of text each.
    print.endFrame();
    EXPECT_EQ(print.getDroppedCount(), 0u);
    // 1024 prints of 16 bytes fill the same 16384 bytes as 32 of 512, so 76 of the 1100 are
    // dropped.
    for (int i = 0; i < 1100; ++i) print.print("a");
    EXPECT_EQ(print.getCommands().size(), 1024u);
    EXPECT_EQ(print.getDroppedCount(), 76u);
    print.endFrame();
    print.print("a");
    EXPECT_EQ(print.getCommands().size(), 1u);
}

}  // namespace
