#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vx {

class sConfig;

// What the machine report describes, gathered from the system (or made up by tests).
struct SYSTEM_REPORT_SOURCES_T {
    struct ADAPTER_T {
        std::string mDescription;
        uint64_t mDedicatedMemory = 0;
    };
    std::string mOsName;  // system name and release
    uint32_t mLocaleId = 0;
    uint64_t mAvailableMemory = 0;
    uint64_t mTotalMemory = 0;
    bool mbGraphics = false;  // false: the graphics section has its heading only
    std::vector<ADAPTER_T> mAdapters;
    bool mbAudio = false;  // the framework audio exists
    bool mbAudioStarted = false;
    bool mbAudioDisabled = false;
    uint32_t mAudioChannels = 0;
    uint8_t mSpeakerMask = 0;
};

// The running machine: uname, the user's locale, the kernel's memory report, the GPU
// context's renderer (0 MB of its own memory) and the framework audio's output.
SYSTEM_REPORT_SOURCES_T gatherSystemReportSources();

// The "PC Spec" report in the log, raw lines; the input section lists the pad manager's
// devices. The configuration's operating-system kind is set (0: none of the known kinds).
void writeSystemReport(sConfig& config);
void writeSystemReport(sConfig& config, const SYSTEM_REPORT_SOURCES_T& sources);

// Bytes to whole megabytes the way the report counts them: (bytes + 1023) >> 20.
uint32_t toReportMegabytes(uint64_t bytes);

}  // namespace Vx
