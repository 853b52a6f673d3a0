/*
 * Checks when message boxes may appear and where their text goes otherwise. The environment
 * decides: a display must be named and YOHA_NO_DIALOGS must be unset. No test that shows a message
 * allows a real dialog, so the run cannot stall waiting for a click. Captured output streams are
 * compared exactly, line ends included.
 */
#include <gtest/gtest.h>

#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "support/ScopedEnv.h"

namespace {

using yoha::test::ScopedEnv;

TEST(MessageBox, WithoutDialogsTheTextGoesToStandardError) {
    ScopedEnv noDialogs("YOHA_NO_DIALOGS", "1");
    ScopedEnv display("DISPLAY", ":0");  // even with a display: dialogs are turned off
    testing::internal::CaptureStderr();
    // The result is false because no dialog was shown, even though the text was written out.
    EXPECT_FALSE(platform::showMessageBox("Yoha", "Cannot have multiple instances open at once."));
    EXPECT_FALSE(platform::showMessageBox("Yoha", "複数起動はできません。", platform::MessageBoxKind::Error));
    // Each call yields caption, colon, space, text and newline; the Error kind adds nothing to the
    // line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Yoha: Cannot have multiple instances open at once.\nYoha: 複数起動はできません。\n");
}

TEST(MessageBox, DialogsNeedADisplayAndNoOptOut) {
    struct Case {
        const char* noDialogs;
        const char* display;
        const char* wayland;
        bool available;
    };
    // Either display variable is enough, and an empty one counts as missing. The opt-out goes by
    // presence, not value, so it wins even over two named displays.
    const Case cases[] = {
        {nullptr, ":0", nullptr, true},     {nullptr, nullptr, "wayland-0", true},
        {nullptr, nullptr, nullptr, false}, {nullptr, "", "", false},
        {"1", ":0", "wayland-0", false},    {"", ":0", nullptr, false},  // set, even empty, turns them off
    };
    for (const Case& c : cases) {
        ScopedEnv noDialogs("YOHA_NO_DIALOGS", c.noDialogs), display("DISPLAY", c.display),
            wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(platform::dialogsAvailable(), c.available);
    }
}

TEST(MessageBox, WithoutADisplayItReturnsAtOnceEvenWhenDialogsAreAllowed) {
    ScopedEnv noDialogs("YOHA_NO_DIALOGS", nullptr), display("DISPLAY", nullptr),
        wayland("WAYLAND_DISPLAY", nullptr);
    // Captured because the text must still reach standard error when the missing display, not the
    // opt-out, rules out a dialog.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::showMessageBox("Caption", "Text"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: Text\n");
}

TEST(DebugOutput, WritesOneLineToStandardOutput) {
    testing::internal::CaptureStdout();
    platform::writeDebugLine("SteamAPI_Init: Failure");
    // A null text still writes its line end, which accounts for the second newline expected below.
    platform::writeDebugLine(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SteamAPI_Init: Failure\n\n");
}

}  // namespace
