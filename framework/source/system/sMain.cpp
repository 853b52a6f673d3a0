/*
 * Keeps the per-frame performance and memory figures and draws them as an overlay. drawPerformance
 * first has updatePerformanceHistory shift both histories and recompute their averages, then draws
 * the load bar, a text line and a table of task timings from them. updateSystemStatus refreshes
 * the memory figures on its own, so the overlay shows whatever the last status update stored. The
 * timer, graphics, text, audio and task objects are looked up on every call and may be absent; a
 * default then stands in or that part is left out.
 */
#include "system/sMain.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "audio/sAudio.h"
#include "device/Device.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/sTexture.h"
#include "platform/SystemInfo.h"
#include "system/StringUtil.h"
#include "system/sConfig.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace Vx {

namespace {

// A factor to multiply bytes by, not a size: 3145728 bytes times this gives 3.0.
constexpr double kMegabyte = 1.0 / (1024.0 * 1024.0);

}  // namespace

bool sMain::init(const char* appName) {
    mAppName = appName ? appName : "";
    return true;
}

int32_t sMain::getDisplayWidth() {
    return Zarnik::getClientWidth();
}

int32_t sMain::getDisplayHeight() {
    return Zarnik::getClientHeight();
}

void sMain::updateSystemStatus() {
    mTotalPhysicalMemory = platform::getMemoryStatus().totalPhysical;
    mWorkingSetSize = platform::getProcessWorkingSet();
    // Zeroing the pair afterwards makes each request reach the configuration once, not on every
    // status update.
    if (mPendingResolutionW != 0 && mPendingResolutionH != 0) {
        if (sConfig* config = sConfig::get()) config->setResolution(mPendingResolutionW, mPendingResolutionH);
        mPendingResolutionW = 0;
        mPendingResolutionH = 0;
    }
}

void sMain::updatePerformanceHistory() {
    // Runs from the oldest slot down, so each value is copied before it is overwritten; counting
    // up would spread slot 0 over the whole history.
    for (uint32_t i = kHistoryCount - 1; i > 0; --i) {
        mFrameTimeHistory[i] = mFrameTimeHistory[i - 1];
        mLoadHistory[i] = mLoadHistory[i - 1];
    }

    const sTimer* timer = sTimer::get();
    const bool vsync = timer != nullptr && timer->mbVsync != 0;
    // Without a timer the work time is 0 and vsync is false, so the load branch below ends at 0
    // and never dereferences the null timer.
    const double workTime = timer ? timer->mFrameWorkTime : 0.0;
    mFrameTimeHistory[0] = (vsync ? static_cast<double>(Zarnik::getFrameTime()) : workTime) * 1000.0;
    if (vsync) {
        mLoadHistory[0] = Zarnik::getFrameLoad() * 100.0f;
    } else if (workTime < DBL_MIN) {
        mLoadHistory[0] = 0.0f;
    } else {
        // A limit of 0 or less paces at 60 frames a second; the budget follows it.
        const int32_t limit = timer->mFpsLimit > 0 ? timer->mFpsLimit : 60;
        // The load is work time against the frame budget: 0.005 s of work at a limit of 60 is
        // 0.005 / (1/60) = 30 per cent.
        mLoadHistory[0] = static_cast<float>(workTime / (1.0 / static_cast<double>(limit)) * 100.0);
    }

    double timeSum = 0.0;
    float loadSum = 0.0f;
    for (uint32_t i = 0; i < kHistoryCount; ++i) {
        timeSum += mFrameTimeHistory[i];
        loadSum += mLoadHistory[i];
    }
    // Always divides by the full length, so the zeros from start-up count too: a first frame of 16
    // ms averages 2 ms.
    mFrameTimeAverage = timeSum / kHistoryCount;
    mLoadAverage = loadSum / kHistoryCount;
}

void sMain::drawPerformance() {
    // Each call records a frame, so drawing twice in one frame would enter it twice.
    updatePerformanceHistory();

    const sGraphics* graphics = sGraphics::get();
    const int32_t h = graphics ? graphics->getVirtualHeight() : 720;
    // The width is derived from the height at 16:9: 720 gives 1280, hence a full bar of 1216 and y
    // = 688.
    const int32_t w = static_cast<int32_t>(static_cast<float>(h) * 1.7777778f);
    const float x = 32.0f;
    const float y = static_cast<float>(h - 32);
    const float barWidth = static_cast<float>(w - 64);

    if (sPrim* prim = sPrim::get()) {
        prim->addPrim2Rect(x, y, barWidth, 2.0f, 0xC0000000, 2);
        // Not clamped: an overloaded frame shows a bar past the background.
        prim->addPrim2Rect(x, y, std::max(0.0f, mLoadAverage / 100.0f) * barWidth, 2.0f, 0xFF00FFFF, 1);
    }

    sPrint* print = sPrint::get();
    if (!print) return;
    std::string line =
        formatString("%dfps %6.3fms %5.1f%%", static_cast<int32_t>(Zarnik::getFramesPerSecond()),
                     mFrameTimeAverage, static_cast<double>(mLoadAverage));
    line += formatString("  Memory %0.2f/%0.2f[MB]", static_cast<double>(mWorkingSetSize) * kMegabyte,
                         static_cast<double>(mTotalPhysicalMemory) * kMegabyte);
    const sTexture* texture = sTexture::get();
    const uint64_t textureBytes = texture ? texture->getTotalBytes() : 0;
    line += formatString("  Texture %0.2f[MB]", static_cast<double>(textureBytes) * kMegabyte);
    if (const sAudio* audio = sAudio::get(); audio && audio->hasDecoder()) {
        line += formatString("  SoundDecode %0.2f[MB]",
                             static_cast<double>(audio->getDecoderBytes()) * kMegabyte);
    }
    print->pushLocate(x, y);
    // The line contains a per cent sign, so it is passed as an argument and not as the format.
    print->print("%s\n", line.c_str());
    print->popLocate();

    sTask* task = sTask::get();
    if (!task) return;
    // The rows are counted first because the table is placed upwards from the bottom: with h = 720
    // and 3 timed lists it starts at 720 - 32 - 5 * 16 = 608.
    uint32_t timed = 0;
    for (uint8_t list = 0; list < sTask::kListCount; ++list) {
        if (task->getTotInfo(list).mPhaseA.getPeak() >= FLT_MIN) ++timed;
    }
    if (timed == 0) return;
    print->pushLocate(x, static_cast<float>(static_cast<int32_t>(static_cast<float>(h) - 32.0f -
                                                                 static_cast<float>((timed + 2) * 16))));
    print->print("[TASK]         A     B     C   DRAW  TOTAL\n");
    for (uint8_t list = 0; list < sTask::kListCount; ++list) {
        const cTotInfo& info = task->getTotInfo(list);
        // Must stay the exact opposite of the counting test above, or the rows no longer match the
        // space reserved for them.
        if (info.mPhaseA.getPeak() < FLT_MIN) continue;
        const float a = info.mPhaseA.getAverage();
        const float b = info.mPhaseB.getAverage();
        const float c = info.mPhaseC.getAverage();
        const float d = info.mDraw.getAverage();
        const float sum = a + b + c + d;
        print->printColor(sum < 0.01f ? 0xFF808080 : 0xFFFFFF00, "%8s: %-2d %5.3f %5.3f %5.3f %5.3f %5.3f\n",
                          info.mName.c_str(), info.mPhaseA.getLastCallCount(), a, b, c, d, sum);
    }
    print->popLocate();
}

}  // namespace Vx
