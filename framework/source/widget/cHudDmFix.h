#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"
#include "math/Matrix.h"
#include "system/Hash.h"

namespace Vx {

class cHudGroup;
class tCamera;
class tHudBase;

// The HUD tree's matrix-fix page: picks a widget of the HUD manager's main group (the first
// group of list 0), fixes it to a free frame of the page's own or lets it go, and edits its
// offset in that frame. While F11 is held the mouse moves (left) and turns (right) the frame
// through the current camera; double clicks put it back. The frame starts as the current
// camera's axes at its target. Deleting the page unfixes every widget still fixed to it.
class cHudDmFix : public cDebugMenu {
public:
    static constexpr uint32_t kTypeId = hashStringConst("Vx::cHudDmFix");
    enum Line : int32_t { LINE_HUD = 0, LINE_FIX, LINE_OFFSET_X, LINE_OFFSET_Y, LINE_OFFSET_Z, LINE_COUNT };
    static constexpr int32_t kMatrixKey = 266;  // F11
    static constexpr uint32_t kMarkColor = 0xFFFF00u;
    static constexpr float kMoveRate = 0.3f;
    static constexpr float kTurnDegrees = 0.1f;

    explicit cHudDmFix(cDebugMenuRoot* root = nullptr);
    // Every widget fixed to the page's frame loses that link.
    ~cHudDmFix() override;

    void onOpen() override;
    // The base step (the decide bit taken from the pad), then the F11 frame editing.
    bool update() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
    // The selection marker while the highlight lasts, the frame's pivot, the widget's place.
    void draw() override;

    // The widget at the HUD position of the main group, or null.
    tHudBase* getSelectedHud() const;
    // The frame editing of one frame with the camera (no camera: nothing).
    void editMatrix(tCamera* camera);
    const Matrix& getMatrix() const { return mMatrix; }

    int16_t mHudPos = 0;
    float mHighlight = 0.0f;
    // The free frame widgets are fixed to.
    Matrix mMatrix;
    // Decide this frame; update sets it from the pad.
    bool mbDecide = false;

private:
    static cHudGroup* mainGroup();
};

}  // namespace Vx
