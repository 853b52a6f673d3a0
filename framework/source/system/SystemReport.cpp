/*
 * Logs a summary of the machine: system, memory, graphics, audio and input devices. One function
 * gathers facts from the platform layer and the audio manager into a struct, and another prints
 * that struct, so a caller can also supply values of its own. Language and API are read from the
 * configuration and the pads from sPad while printing, not from the struct. Printing also sets
 * mOsKind in the configuration.
 */
#include "system/SystemReport.h"

#include <sys/utsname.h>

#include "audio/sAudio.h"
#include "device/AdapterInfo.h"
#include "input/sPad.h"
#include "platform/Locale.h"
#include "platform/SystemInfo.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Indexed by the configuration's mLanguage. The bounds checks in writeSystemReport use the
// literals 6 for this table and 4 for the next, so they must change together with the tables.
constexpr const char* kLanguageNames[] = {"Japanese",          "English", "ChineseTraditional",
                                          "ChineseSimplified", "Korean",  "Spanish"};
constexpr const char* kApiNames[] = {"DirectX 10.0", "DirectX 10.1", "DirectX 11.0", "DirectX 11.1"};

struct SPEAKER_T {
    uint8_t mBit;
    const char* mName;
};
// Listed in print order, which differs from bit order: a mask of 0x0F prints Left, Right, Center,
// Lb.
constexpr SPEAKER_T kSpeakers[] = {{0, "Left, "}, {1, "Right, "}, {2, "Center, "}, {7, "LFE, "},
                                   {5, "Ls, "},   {6, "Rs, "},    {3, "Lb, "},     {4, "Rb, "}};

constexpr size_t kMaxAdapterBytes = 255;

}  // namespace

// Rounds down, except that a size at most 1023 bytes short of a whole megabyte counts as that
// megabyte: 1047553 gives 1, 1047552 gives 0.
uint32_t toReportMegabytes(uint64_t bytes) {
    return static_cast<uint32_t>((bytes + 1023) >> 20);
}

SYSTEM_REPORT_SOURCES_T gatherSystemReportSources() {
    SYSTEM_REPORT_SOURCES_T sources;
    utsname name{};
    if (uname(&name) == 0) {
        sources.mOsName = std::string(name.sysname) + " " + name.release;
    } else {
        sources.mOsName = "Unknown";
    }
    sources.mLocaleId = platform::getUserLocaleId();
    const platform::MemoryStatus memory = platform::getMemoryStatus();
    sources.mAvailableMemory = memory.availablePhysical;
    sources.mTotalMemory = memory.totalPhysical;
    const std::string adapter = Zarnik::getAdapterDescription();
    sources.mbGraphics = !adapter.empty();
    // Only a description is obtained here, so the dedicated memory is entered as 0 and printed as
    // such.
    if (sources.mbGraphics) sources.mAdapters.push_back({adapter, 0});
    if (const sAudio* audio = sAudio::get()) {
        sources.mbAudio = true;
        sources.mbAudioStarted = audio->isStarted();
        sources.mbAudioDisabled = audio->isDisabled();
        sources.mAudioChannels = audio->getOutputChannels();
        sources.mSpeakerMask = audio->getSpeakerMask();
    }
    return sources;
}

void writeSystemReport(sConfig& config) {
    writeSystemReport(config, gatherSystemReportSources());
}

void writeSystemReport(sConfig& config, const SYSTEM_REPORT_SOURCES_T& sources) {
    VX_PRINT(
        "\n=========================================================\n"
        "\tPC Spec\n"
        "=========================================================\n");
    VX_PRINT("[ OS ]\n");
    // None of the kinds the configuration knows is this system.
    config.mOsKind = 0;
    VX_PRINT("  OS : %s\n", sources.mOsName.c_str());
    // A single read, so the number printed, the bounds check and the table index all use the same
    // value.
    const uint8_t language = config.mLanguage;
    VX_PRINT("  LCID : %d, Language : %d(%s)\n", static_cast<int>(sources.mLocaleId), language,
             language < 6 ? kLanguageNames[language] : "");
    VX_PRINT("  API : %s\n", config.mDxFeature < 4 ? kApiNames[config.mDxFeature] : "");

    VX_PRINT("\n[ Memory ]\n");
    VX_PRINT("  Physical : %5u /%5u[MB]\n", toReportMegabytes(sources.mAvailableMemory),
             toReportMegabytes(sources.mTotalMemory));

    VX_PRINT("\n[ Graphics ]\n");
    if (sources.mbGraphics) {
        for (size_t i = 0; i < sources.mAdapters.size(); ++i) {
            std::string description = sources.mAdapters[i].mDescription;
            // Cuts the local copy; the caller's sources stay as they are.
            if (description.size() > kMaxAdapterBytes) description.resize(kMaxAdapterBytes);
            VX_PRINT("  %s\n", description.c_str());
            VX_PRINT("    DedicatedVideoMemory : %u[MB]\n",
                     toReportMegabytes(sources.mAdapters[i].mDedicatedMemory));
            if (i + 1 < sources.mAdapters.size()) VX_PRINT("\n");
        }
    }

    if (sources.mbAudio) {
        VX_PRINT("\n[ Audio ]\n");
        // A manager that exists but is not running still gets its heading and this line; without a
        // manager the whole section is left out.
        if (!sources.mbAudioStarted || sources.mbAudioDisabled) {
            VX_PRINT("  Audio system disable\n");
        } else {
            VX_PRINT("  Output       : %uchannel\n", sources.mAudioChannels);
            std::string line = "  Speaker      : ";
            for (const SPEAKER_T& speaker : kSpeakers) {
                if ((sources.mSpeakerMask >> speaker.mBit) & 1) line += speaker.mName;
            }
            VX_PRINT("%s\n", line.c_str());
        }
    }

    VX_PRINT("\n[ HID ]\n");
    sPad* pad = sPad::get();
    // A missing pad manager counts as no pads, which also keeps the loop below from using the null
    // pointer.
    const size_t count = pad ? pad->getPads().size() : 0;
    VX_PRINT("  Connected Count : %d\n", static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        VX_PRINT("  [%d] ", static_cast<int>(i));
        // A slot may be empty; its index is printed all the same.
        if (iPadObject* device = pad->getPads()[i].get()) device->printInfo();
    }
    VX_PRINT("\n");
}

}  // namespace Vx
