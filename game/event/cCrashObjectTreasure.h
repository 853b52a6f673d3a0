#pragma once
#include "event/iCrashObject.h"

// A chest that splits into its body (piece 0, the "Body" meshes of the record's first entry)
// and its lid (piece 1, the "Futa" meshes of the second), each drawn at its own body's pose.
class cCrashObjectTreasure : public iCrashObject {
public:
    static constexpr const char* kEffectPath = "Effect/Common/Stage/CrashTreasure.eft";
    static constexpr uint16_t kSound = 892;
    // How far below its body each piece's model sits.
    static constexpr float kModelDrop[2] = {25.0f, 45.0f};
    static constexpr const char* kMeshNames[2] = {"Body", "Futa"};

    explicit cCrashObjectTreasure(const CRASH_SOURCE_T& source);
    ~cCrashObjectTreasure() override = default;

    // The model of piece i (null when its file is not loaded).
    Vx::cModel* getModel(size_t i) const { return i < mSlots.size() ? mSlots[i].mModel.get() : nullptr; }

protected:
    void onPhysicsStep() override;
    void drawPieces() override;
};
