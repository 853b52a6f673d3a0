// The file manager's two debug overlays: the loading display and the archive list.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "file/cFileContents.h"
#include "file/cFileFinalizeThread.h"
#include "file/cFileLoadThread.h"
#include "file/sFile.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "system/sTimer.h"

namespace Vx {

namespace {

// The overlays draw in the 2D space the print and the flat primitives share: the virtual
// screen's height and its 16:9 width.
int32_t overlayHeight() {
    const sGraphics* graphics = sGraphics::get();
    return graphics ? graphics->getVirtualHeight() : 720;
}

}  // namespace

// The time grows by one frame step per call while the manager is busy and returns to 0 once it is
// idle, so it measures the current spell of loading.
void sFile::drawLoadingInfo() {
    if (!mbLoadingDisp) return;
    if (isIdle()) {
        mLoadingDispTime = 0.0f;
        return;
    }
    sTimer* timer = sTimer::get();
    mLoadingDispTime += timer ? timer->getDeltaTime() : 0.0f;
    constexpr float kDegree = 3.14159265358979f / 180.0f;
    // The absolute sine runs between 0 and 255 at two degrees per unit of time: 15 gives 127, 45
    // gives 255, and 90 is back at 0.
    const uint32_t pulse = static_cast<uint8_t>(
        static_cast<int32_t>(std::fabs(std::sin(mLoadingDispTime * 2.0f * kDegree) * 255.0f)));

    const int32_t h = overlayHeight();
    // A height of 720 gives a width of 1280.
    const int32_t w = static_cast<int32_t>(static_cast<float>(h) * 16.0f / 9.0f);
    if (sPrim* prims = sPrim::get()) {
        // The bar ends at the right edge: on 1280 by 720 it covers x 730 to 1280 and y 688 to 704.
        // The pulse fills the second-lowest colour byte.
        prims->addPrim2Rect(static_cast<float>(w - 550), static_cast<float>(h - 32), 550.0f, 16.0f,
                            0xA0000000u | (pulse << 8), 0);
    }
    sPrint* print = sPrint::get();
    if (!print) return;
    // Runs against the bar: a pulse of 0 gives 0xFFFFFFFF, and 255 gives 0xFF00FFFF.
    const uint32_t color = 0xFF00FFFFu | ((255u - pulse) << 16);
    const int32_t loaders = static_cast<int32_t>(mLoaders.size());
    // Leaves 16 units for each loader above the count line: with 4 loaders and a height of 720 the
    // text starts at 624.
    print->pushLocate(static_cast<float>(w - 546), static_cast<float>(h - 24 - (16 * loaders + 8)));
    // Read once, so the branch below and the number printed at the end agree.
    const uint32_t outstanding = getOutstandingReads();
    if (outstanding == 0 && mpFinalize && mpFinalize->isRunning()) {
        print->printColor(color, "  Finalize\n");
    } else {
        std::string path;
        int32_t handle = -1;
        for (const cFileLoadThread* loader : mLoaders) {
            if (!loader->describeCurrent(path, handle)) continue;
            // The entry may have gone since: the state is read by handle under the entries lock.
            uint8_t state = cFileContents::STATE_NEW;
            {
                cScopedLock lock(*this);
                for (const cFileContents* entry : mEntries) {
                    if (entry->getHandle() == handle) {
                        state = entry->getState();
                        break;
                    }
                }
            }
            std::string line = "  " + path;
            // STATE_NEW also stands for an entry that was not found, so neither case gets a label.
            if (state != cFileContents::STATE_NEW) {
                line += " [";
                line += cFileContents::getStateName(state);
                line += "]";
            }
            // The line is passed as an argument, so a percent sign in a path is not taken as a
            // format.
            print->printColor(color, "%s\n", line.c_str());
        }
    }
    print->popLocate();
    print->pushLocate(static_cast<float>(w - 546), static_cast<float>(h - 30));
    print->printColor(color, "%3d %5.2fsec", static_cast<int32_t>(outstanding),
                      static_cast<double>(mLoadingDispTime));
    print->popLocate();
}

void sFile::drawArchiveList() {
    if (!mbArchiveListDisp) return;
    sPrint* print = sPrint::get();
    if (!print) return;

    std::vector<std::pair<std::string, uint64_t>> archives;
    uint64_t total = 0;
    {
        cScopedLock lock(*this);
        // Counts every registered archive, while the rows below list only the complete ones, so it
        // can be larger during loading.
        print->print("[Archive] %d\n", static_cast<int32_t>(mArchiveHandles.size()));
        for (const uint32_t handle : mArchiveHandles) {
            for (const cFileContents* entry : mEntries) {
                if (entry->getHandle() != static_cast<int32_t>(handle)) continue;
                if (entry->getState() == cFileContents::STATE_COMPLETE) {
                    archives.emplace_back(entry->getPath().getFullPath(), entry->getSize());
                    total += entry->getSize();
                }
                break;
            }
        }

        const int32_t count = static_cast<int32_t>(archives.size());
        // The highest first row that still fills the page: 50 archives give 18, and 32 or fewer
        // give 0.
        const int32_t maxTop = std::max(0, count - kArchiveListRows);
        sPad* pad = sPad::get();
        const iPadObject* active = pad ? pad->getActivePad() : nullptr;
        if (active && pad->isPressed(sPad::KIND_HELD, sPad::kRightStick) != 0) {
            // The stick's direction bits have no model translation: read from the pad's own
            // words, repeating while held.
            const uint32_t steps = active->mButtons.mRepeat;
            // With a maxTop of 18, up goes from the last-rows value to 18, then 17 and so on down
            // to 0, and from 0 back to the last-rows value.
            if ((steps & cPadButton::kMainUp) != 0) {
                if (mArchiveListTop == 0) {
                    mArchiveListTop = kArchiveListLast;
                } else if (mArchiveListTop > maxTop) {
                    mArchiveListTop = maxTop;
                } else {
                    mArchiveListTop = std::clamp(mArchiveListTop - 1, 0, maxTop);
                }
            }
            // The same ring the other way: 18, the last-rows value, 0, 1. The tests come before
            // the clamp, which would otherwise turn the last-rows value into maxTop.
            if ((steps & (cPadButton::kMainUp << 1)) != 0) {
                if (mArchiveListTop == maxTop) {
                    mArchiveListTop = kArchiveListLast;
                } else if (mArchiveListTop > maxTop) {
                    mArchiveListTop = 0;
                } else {
                    mArchiveListTop = std::clamp(mArchiveListTop + 1, 0, maxTop);
                }
            }
        }

        // Resolves the last-rows value without storing it: min(18, 0xFFFF) is 18. While it is set,
        // the list stays at its end as archives are added.
        const int32_t first = std::min(maxTop, mArchiveListTop);
        const int32_t last = std::min(count, first + kArchiveListRows);
        size_t width = 0;
        // Measures only the visible rows, so the size column can shift while scrolling.
        for (int32_t row = first; row < last; ++row) width = std::max(width, archives[row].first.size());
        for (int32_t row = first; row < last; ++row) {
            std::string path = archives[row].first;
            path.resize(width, ' ');
            print->print("%3d %s : %6.2fmb\n", row, path.c_str(),
                         static_cast<double>(archives[row].second) / 1024.0 / 1024.0);
        }
    }
    // Covers all complete archives, not just the rows shown: 1572864 bytes print as 1.50mb.
    print->print("%0.2fmb\n", static_cast<double>(total) / 1024.0 / 1024.0);
}

}  // namespace Vx
