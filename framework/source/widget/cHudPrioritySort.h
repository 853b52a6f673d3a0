#pragma once
#include <cstdint>
#include <vector>

namespace Vx {

class cHudGroup;
class tHudBase;

// Gives whole HUD groups draw-priority bands in an order worked out every frame, so that
// overlapping groups stack the same way from frame to frame. Each listed group keeps the
// relative priorities of its widgets and takes the band above the groups sorted before it.
class cHudPrioritySort {
public:
    enum Mode : uint8_t {
        MODE_DEPTH = 0,         // ascending world Z of the first widget
        MODE_DISTANCE = 1,      // ascending distance of the first widget from the camera
        MODE_OLDEST_FIRST = 2,  // ascending creation frame of the first widget
        MODE_NEWEST_FIRST = 3,  // descending creation frame
    };

    // Orders the listed groups and hands out the widgets' priority offsets. Ids whose group is
    // gone or empty leave the list for good. Main thread, once a frame.
    void apply();

    uint8_t mMode = MODE_DEPTH;
    std::vector<int32_t> mGroupIds;

private:
    // The groups of mGroupIds as last looked up, kept while the ids and the count of made and
    // deleted groups hold; with each a copy of its widget list, taken under the group's lock
    // and kept while that list is unchanged. Widgets are added from job threads but taken out
    // and deleted only on the main thread, where the sort runs, so a copy whose generation
    // still holds names live widgets.
    struct FOUND_T {
        cHudGroup* mpGroup = nullptr;
        bool mbWidgets = false;
        uint32_t mWidgetGeneration = 0;
        std::vector<tHudBase*> mWidgets;
    };
    std::vector<int32_t> mFoundIds;
    std::vector<FOUND_T> mFound;
    uint32_t mFoundLife = 0;
    const void* mpFoundHud = nullptr;
    // The order of mFound last frame, the start of this frame's sort (plates move little from
    // frame to frame); emptied whenever mFound changes. Equal keys keep list order.
    std::vector<uint32_t> mOrder;
    std::vector<float> mKeys;
};

}  // namespace Vx
