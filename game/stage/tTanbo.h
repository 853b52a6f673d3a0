#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Task.h"

// The task that shows a rice field of the village as the farming simulation sees it: the
// paddy (kind 0) or the seedling box (kind 1). So far it keeps its kind, size and world
// matrix, answers whether a point lies on its field, holds the plough overlay colours and
// the changed mark the tilling writes, and takes the water surface's effect requests, which it
// keeps until its surface plays them.
class tTanbo : public Vx::Task {
public:
    enum KIND : uint8_t { KIND_PADDY, KIND_SEEDLING_BOX };
    static constexpr float kDefaultSize = 1000.0f;

    // A size whose squared length is below 1e-5 takes the default 1000 x 1000.
    explicit tTanbo(uint8_t kind, Vx::Vec2 size = {});

    // The shaders, buffers and textures every field shares, made once by the stage manager's
    // set-up; they come with the rice rendering.
    static void setupSharedResources() {}

    uint8_t getKind() const { return mKind; }
    const Vx::Vec2& getSize() const { return mSize; }

    // Whether a world point lies in the box over the field: centred on the field's origin
    // along the world matrix's axes, half extents ((size.x + margin.x) / 2, 50,
    // (size.y + margin.y) / 2).
    bool hitTestField(const Vx::Vec3& point, const Vx::Vec2& margin = {}) const;

    // A request to the water surface: an effect tag (a format with the surface's number),
    // a value, its strength and the direction pair ((+1, +1) inflow, (-1, -1) outflow).
    struct WATER_EFFECT_T {
        std::string mTag;
        int32_t mValue = 0;
        float mStrength = 0.0f;
        float mDirection[2] = {};
    };
    void addWaterEffect(const char* tag, int32_t value, float strength, float directionX, float directionY);
    const std::vector<WATER_EFFECT_T>& getWaterEffects() const { return mWaterEffects; }
    void clearWaterEffects() { mWaterEffects.clear(); }

    // Field to world; the field lies in its local x-z plane, centred on its origin, y up.
    Vx::Matrix mWorld;
    // The plough map overlay's colour this frame, and the colour it has fully faded in.
    Vx::Vec4 mPlowOverlayColor{0.0f, 0.0f, 0.0f, 1.0f};
    Vx::Vec4 mPlowOverlayFullColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Set when the field's soil was worked; the renderer rebuilds what it shows of it.
    bool mbChanged = false;
    // The models a pulled weed is thrown as, by weed kind (the soil's populations 7 to 11), as
    // physics-object names ("/path.zkmdl" for one file, or the stem of a numbered series);
    // empty where the stage has none.
    static constexpr uint8_t kFirstWeedKind = 7;
    static constexpr uint8_t kWeedKindCount = 5;
    std::array<std::string, kWeedKindCount> mWeedModels;

private:
    uint8_t mKind;
    Vx::Vec2 mSize;
    std::vector<WATER_EFFECT_T> mWaterEffects;
};
