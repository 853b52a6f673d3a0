/*
 * Checks how the exception types build their messages. The graphics one joins its text, a line
 * break and the system's text for the code, and prints the result from its constructor; the file
 * one names the path and prints nothing. Standard output is therefore captured around each
 * construction.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "device/CFileException.h"
#include "device/CGraphicsException.h"

namespace {

TEST(CGraphicsException, MessageIsTextLineBreakAndSystemText) {
    struct Case {
        const char* text;
        int32_t code;
        std::string expected;
    };
    const Case cases[] = {
        // Result codes the system has no text for end after the first line break.
        {"ID3D11Device::CreateBuffer is failed.", static_cast<int32_t>(0x887A0004u),
         "ID3D11Device::CreateBuffer is failed.\n"},
        {"IDXGISwapChain::ResizeTarget is failed.", static_cast<int32_t>(0x80070057u),
         "IDXGISwapChain::ResizeTarget is failed.\n"},
        {"Zero.", 0, "Zero.\n"},
        {"Large.", 100000, "Large.\n"},
        {"", -1, "\n"},
        {"Unknown format texture.", 13, "Unknown format texture.\n"},
        // GPU error values have a text, with its own line break.
        {"glBufferData is failed.", 0x0505,
         "glBufferData is failed.\nThere is not enough memory left to execute the command.\n"},
        {"glCheckFramebufferStatus is failed.", 0x0506,
         "glCheckFramebufferStatus is failed.\nThe framebuffer object is not complete.\n"},
    };
    for (const Case& c : cases) {
        // Capture must begin before the constructor runs, and end in every pass, since gtest
        // allows one stdout capture at a time.
        testing::internal::CaptureStdout();
        Zarnik::CGraphicsException e(c.text, c.code);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::string(e.what()), c.expected) << c.code;
        EXPECT_EQ(e.getCode(), c.code);
        // The message also reaches the debug print, which adds its own line break.
        EXPECT_EQ(printed, c.expected + "\n");
    }
}

TEST(CGraphicsException, TextWithPercentSignsIsNotAFormat) {
    testing::internal::CaptureStdout();
    Zarnik::CGraphicsException e("100%s %d done", static_cast<int32_t>(0x887A0001u));
    // The first line break ends the message, as this code has no system text; the second comes
    // from the debug print. Percent signs must survive both steps unchanged.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100%s %d done\n\n");
    EXPECT_STREQ(e.what(), "100%s %d done\n");
}

TEST(CGraphicsException, CaughtAsStandardException) {
    testing::internal::CaptureStdout();
    try {
        throw Zarnik::CGraphicsException("Failed.", 13);
    } catch (const std::exception& e) {
        // Catching by reference keeps the full object, so what() still returns the built message.
        EXPECT_EQ(std::string(e.what()).rfind("Failed.\n", 0), 0u);
    }
    // Ends the capture and drops the printed text, which this test does not examine.
    testing::internal::GetCapturedStdout();
}

TEST(CFileException, MessageNamesThePathAndIsNotPrinted) {
    testing::internal::CaptureStdout();
    Zarnik::CFileException e("documents:/My Games/save.dat");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The path appears exactly as given, with its prefix and space, and no line break follows it.
    EXPECT_STREQ(e.what(), "Can't file open.\nFile:documents:/My Games/save.dat");
    EXPECT_EQ(e.getPath(), "documents:/My Games/save.dat");
}

}  // namespace
