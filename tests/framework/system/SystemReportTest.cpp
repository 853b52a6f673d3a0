/*
 * Compares the text of the system report with what a described machine should produce. The tests
 * fill a sources structure by hand, let the report go to a log in a temporary folder and read it
 * back, so most results don't depend on the computer they run on. The last test gathers the
 * sources from the running machine and checks just what must hold there.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/sAudio.h"
#include "support/TempDir.h"
#include "system/SystemReport.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

using yoha::test::TempDir;

// The report of the sources, as the log holds it after the logger's banner.
std::string reportOf(const Vx::SYSTEM_REPORT_SOURCES_T& sources, Vx::sConfig& config) {
    TempDir dir(true);
    Vx::sLogger logger("Report");
    // The banner's length is taken before the report is written, so that substr can cut it off.
    // The logger must therefore exist first, and the folder before the logger.
    const size_t banner = TempDir::read(dir / "Report.log").size();
    Vx::writeSystemReport(config, sources);
    return TempDir::read(dir / "Report.log").substr(banner);
}

// The sizes sit on rounding edges: one byte less than 16 GB must still print 16384, and one byte
// more than 512 MB must print 512. The locale 0x0411 prints in decimal as 1041.
Vx::SYSTEM_REPORT_SOURCES_T fullMachine() {
    Vx::SYSTEM_REPORT_SOURCES_T sources;
    sources.mOsName = "Linux 6.1.0-test";
    sources.mLocaleId = 0x0411;
    sources.mAvailableMemory = 3ull << 30;
    sources.mTotalMemory = (16ull << 30) - 1;
    sources.mbGraphics = true;
    sources.mAdapters = {{"Mesa llvmpipe", 0}, {"Second", (512ull << 20) + 1}};
    sources.mbAudio = true;
    sources.mbAudioStarted = true;
    sources.mAudioChannels = 6;
    sources.mSpeakerMask = 0xFF;
    return sources;
}

TEST(SystemReport, EverySectionOfAFullMachine) {
    Vx::sConfig config;
    config.mLanguage = 0;
    config.mDxFeature = 2;
    // A value the report has to replace: it writes back into the config, and 0 is expected
    // afterwards.
    config.mOsKind = 9;
    const std::string text = reportOf(fullMachine(), config);
    EXPECT_EQ(text,
              "\n=========================================================\n"
              "\tPC Spec\n"
              "=========================================================\n"
              "[ OS ]\n"
              "  OS : Linux 6.1.0-test\n"
              "  LCID : 1041, Language : 0(Japanese)\n"
              "  API : DirectX 11.0\n"
              "\n[ Memory ]\n"
              "  Physical :  3072 /16384[MB]\n"
              "\n[ Graphics ]\n"
              "  Mesa llvmpipe\n"
              "    DedicatedVideoMemory : 0[MB]\n"
              "\n"
              "  Second\n"
              "    DedicatedVideoMemory : 512[MB]\n"
              "\n[ Audio ]\n"
              "  Output       : 6channel\n"
              "  Speaker      : Left, Right, Center, LFE, Ls, Rs, Lb, Rb, \n"
              "\n[ HID ]\n"
              "  Connected Count : 0\n"
              "\n");
    EXPECT_EQ(config.mOsKind, 0);
}

TEST(SystemReport, SectionsOfAPoorMachine) {
    Vx::sConfig config;
    config.mLanguage = 5;
    config.mDxFeature = 0;
    Vx::SYSTEM_REPORT_SOURCES_T sources = fullMachine();
    sources.mbGraphics = false;
    sources.mbAudioDisabled = true;
    sources.mSpeakerMask = 0x03;
    std::string text = reportOf(sources, config);
    EXPECT_NE(text.find("  LCID : 1041, Language : 5(Spanish)\n  API : DirectX 10.0\n"), std::string::npos)
        << text;
    // With audio disabled, one line replaces both the channel count and the speakers. The Graphics
    // heading stays even without graphics.
    EXPECT_NE(text.find("\n[ Graphics ]\n\n[ Audio ]\n  Audio system disable\n\n[ HID ]\n"),
              std::string::npos)
        << text;

    // Not started reads as disabled; without an audio object there is no audio section.
    sources.mbAudioDisabled = false;
    sources.mbAudioStarted = false;
    text = reportOf(sources, config);
    EXPECT_NE(text.find("\n[ Audio ]\n  Audio system disable\n"), std::string::npos) << text;
    sources.mbAudio = false;
    text = reportOf(sources, config);
    EXPECT_EQ(text.find("[ Audio ]"), std::string::npos) << text;
    EXPECT_NE(text.find("\n[ Graphics ]\n\n[ HID ]\n  Connected Count : 0\n\n"), std::string::npos) << text;

    // Some speakers, in the printed order.
    sources.mbAudio = true;
    sources.mbAudioStarted = true;
    sources.mAudioChannels = 2;
    // Bits 3 and 7 are set, but the names stand fourth and seventh in the full list, so the
    // printed order is not the bit order.
    sources.mSpeakerMask = 0x88;  // Lb and LFE
    text = reportOf(sources, config);
    EXPECT_NE(text.find("  Output       : 2channel\n  Speaker      : LFE, Lb, \n"), std::string::npos)
        << text;
}

// The results fit bytes rounded up to whole kilobytes and then cut to whole megabytes. 1048576 -
// 1023 bytes become 1024 KB and so 1 MB, while one byte less makes 1023 KB and 0 MB.
TEST(SystemReport, MegabytesRoundAsTheReportCountsThem) {
    struct Case {
        uint64_t mBytes;
        uint32_t mMegabytes;
    } const cases[] = {{0, 0},
                       {1, 0},
                       {(1u << 20) - 1024, 0},
                       {(1u << 20) - 1023, 1},
                       {1u << 20, 1},
                       {(1ull << 20) * 4096 + 12345, 4096}};
    for (const Case& c : cases) EXPECT_EQ(Vx::toReportMegabytes(c.mBytes), c.mMegabytes) << c.mBytes;
}

TEST(SystemReport, TheRunningMachineIsGathered) {
    // It is not passed on, but it must exist before the gathering for mbAudio to be true. Nothing
    // here starts it, so mbAudioStarted stays false.
    Vx::sAudio audio;
    const Vx::SYSTEM_REPORT_SOURCES_T sources = Vx::gatherSystemReportSources();
    // rfind from position 0 can match at the very start alone, which makes this a prefix test.
    EXPECT_EQ(sources.mOsName.rfind("Linux ", 0), 0u) << sources.mOsName;
    EXPECT_GT(sources.mTotalMemory, 0u);
    EXPECT_LE(sources.mAvailableMemory, sources.mTotalMemory);
    EXPECT_TRUE(sources.mbAudio);
    EXPECT_FALSE(sources.mbAudioStarted);
}

}  // namespace
