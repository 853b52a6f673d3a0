// One frame of the debug menus over a long page: the manager's step and draw with the cursor
// moving every frame, printed into the debug print's recorded buffer. The baseline makes the
// same prints and rectangles directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "debug/cDebugMenu.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "graphics/iPrim.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "input/iPadInterface.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "math/cRangeValue.h"
#include "system/sTimer.h"

namespace {

// The page has far more lines than its row limit.
constexpr int kLines = 200;
constexpr uint8_t kRowLimit = 32;
constexpr uint32_t kDown = 0x10000;

// Gives sPad the interface it needs without adding a pad, so the buttons seen by the menu are the
// ones MenuRig::frame writes.
class NoPads : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override { return true; }
};

// A page of ranges, vectors, colours and texts, edited and printed through the shared
// editors and printers.
class MixedPage : public Vx::cDebugMenu {
public:
    // KIND_COUNT must stay last: onOpen deals out the kinds by i % KIND_COUNT. With 200 lines,
    // RANGE and VECTOR2 get 34 each and the other four 33.
    enum Kind : int32_t { RANGE, VECTOR2, VECTOR3, COLOR, COLORF, TEXT, KIND_COUNT };

    explicit MixedPage(Vx::cDebugMenuRoot* root) : Vx::cDebugMenu(root) {}

    void onOpen() override {
        Vx::cDebugMenu::onOpen();
        mTitle = "Bench Page";
        // Clearing first lets the page be opened again without doubling its items.
        clearItems();
        // Each array has an element for every line, whatever its kind, so the line number can
        // index any of them.
        mRanges.assign(kLines, Vx::cRangeValue<float>{});
        mVectors.assign(kLines, Vx::Vec3{1.5f, -2.25f, 100.0f});
        mColors.assign(kLines, Vx::Color(10, 200, 30, 255));
        for (int i = 0; i < kLines; ++i) {
            Vx::cDebugMenuItem& item = addItem(i % KIND_COUNT);
            // Parameter 0 ties the item to its data; execute and drawItem use it as an index
            // without a range check.
            item.setParam(0, i);
            if (i % 50 == 0) item.mHeader = "Group";
        }
    }
    void execute() override {
        Vx::cDebugMenuItem* item = getCursorItem();
        // Nothing is edited without an item under the cursor or when the step is zero.
        if (!item || mStep == 0) return;
        const auto at = static_cast<size_t>(item->getParam(0));
        switch (item->mKind) {
            case RANGE:
                item->editRange(mRanges[at], static_cast<float>(mStep) * 0.1f, -10.0f, 10.0f);
                break;
            case COLOR:
                item->editColorComponent(mColors[at], mStep, false);
                break;
            default:
                // Both vector kinds, COLORF and TEXT come here; the last two do not print the
                // vector, so their lines look the same afterwards.
                mVectors[at].x += static_cast<float>(mStep);
                break;
        }
    }
    void drawItem(Vx::cDebugMenuItem& item, bool isCursor, uint32_t color) override {
        const auto at = static_cast<size_t>(item.getParam(0));
        const Vx::Vec3& v = mVectors[at];
        switch (item.mKind) {
            case RANGE:
                item.printRange("Range : ", mRanges[at].mMin, mRanges[at].mMax, isCursor, color);
                break;
            case VECTOR2: {
                // printVector takes a count and a pointer, so the two components are laid side by
                // side.
                const float pair[2] = {v.x, v.y};
                item.printVector(2, "Pair : ", pair, isCursor, color);
                break;
            }
            case VECTOR3:
                item.printVector3(6, "Vector : ", v, isCursor, color);
                break;
            case COLOR:
                item.printColor("Color : ", mColors[at], isCursor, color, false);
                break;
            case COLORF:
                item.printColorF("ColorF : ", Vx::ColorF(0.5f, 0.25f, 1.0f, 1.0f), isCursor, color, true);
                break;
            default:
                // The index is cast to int because %d expects one and a size_t may be wider.
                Vx::debug_print::format(color, "Text %d : %s\n", static_cast<int>(at), "value");
                break;
        }
    }

    std::vector<Vx::cRangeValue<float>> mRanges;
    std::vector<Vx::Vec3> mVectors;
    std::vector<Vx::Color> mColors;
};

// The managers a menu frame reads, with one open tree holding the page.
struct MenuRig {
    // The managers are declared before the tree, so they exist when it is built and are still
    // there when it is destroyed.
    Vx::sTimer timer{Vx::sTimer::stoppedClock()};
    Vx::sKeyboard keyboard;
    Vx::sPad pad{std::make_unique<NoPads>()};
    Vx::sMouseWindows mouse;
    Vx::sPrint print;
    Vx::sPrim prims;
    Vx::sDebugMenu menu;
    Vx::cDebugMenuRoot tree;

    MenuRig() {
        auto page = std::make_unique<MixedPage>(&tree);
        // The row limit is set before the page opens, and the page is opened before its ownership
        // passes to the tree.
        page->mRowLimit = kRowLimit;
        page->onOpen();
        tree.addMenu(std::move(page));
        frame();  // the page's first, input-free frame
    }
    void frame() {
        Vx::cPadButton& merged = pad.getMerged();
        // The buttons are written again in every frame, in the repeat word too, so the move down
        // is asked for each time and not just on a first press.
        merged.mData = merged.mRepeat = kDown;
        menu.update();
        menu.draw();
        print.endFrame();
        prims.endFrame();
    }
};

void BM_DebugMenuFrame(benchmark::State& state) {
    MenuRig rig;
    // Eight frames run before measuring, so allocations made while the buffers first grow are not
    // counted.
    for (int i = 0; i < 8; ++i) rig.frame();
    yoha::bench::runFramesCountingAllocs(state, [&rig] { rig.frame(); });
}
BENCHMARK(BM_DebugMenuFrame);

// The same prints (texts, colours, positions) and rectangles as one menu frame, made directly.
void BM_DebugMenuFrame_Baseline(benchmark::State& state) {
    std::vector<Vx::sPrint::COMMAND_T> texts;
    std::vector<Vx::cPrim2Rect> rects;
    std::vector<uint32_t> priorities;
    {
        // The rig lives in its own block, so its managers are gone before the baseline creates its
        // own. Its constructor has already run one frame, so the recorded one is the second.
        MenuRig rig;
        Vx::cPadButton& merged = rig.pad.getMerged();
        merged.mData = merged.mRepeat = kDown;
        rig.menu.update();
        rig.menu.draw();
        // The lists are read after draw and before any endFrame, while they still hold this
        // frame's output.
        texts = rig.print.getCommands();
        for (const auto& queued : rig.prims.getQueued()) {
            // The rectangle is copied because the queue holds only a pointer and the rig is about
            // to go. The cast relies on the menu queuing nothing but rectangles.
            rects.push_back(*static_cast<const Vx::cPrim2Rect*>(queued.mpPrim));
            priorities.push_back(queued.mPriority);
        }
    }
    Vx::sTimer timer{Vx::sTimer::stoppedClock()};
    Vx::sPrint print;
    Vx::sPrim prims;
    auto frame = [&] {
        for (size_t i = 0; i < rects.size(); ++i) prims.addPrim2Rect(rects[i], priorities[i]);
        // The push and pop keep the positions set for the texts from outlasting the frame.
        print.pushLocate(0.0f, 0.0f);
        for (const auto& text : texts) {
            print.setLocate(text.mX, text.mY);
            // The text goes through %s so that a percent sign in it is not read as a format.
            print.printColor(text.mColor, "%s", text.mText.c_str());
        }
        print.popLocate();
        print.endFrame();
        prims.endFrame();
    };
    for (int i = 0; i < 8; ++i) frame();
    yoha::bench::runFramesCountingAllocs(state, frame);
    state.counters["prints"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_DebugMenuFrame_Baseline);

}  // namespace
