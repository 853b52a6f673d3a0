#pragma once
#include <cstdint>
#include <vector>

#include "math/Color.h"

class cModelColorFadeData;
namespace Vx {
class cModel;
}

// Tints a model's materials toward the colours of a fade preset, once (a fade) or back and
// forth (a loop), and back to the materials' own colours when the preset goes. Shots,
// characters and event models own one per model.
class cModelColorFade {
public:
    // One model material: its own colour, and where the fade has brought its colour and rim.
    struct MATERIAL_FADE_T {
        Vx::ColorF mBase{1.0f, 1.0f, 1.0f, 1.0f};
        Vx::ColorF mMaterial{1.0f, 1.0f, 1.0f, 1.0f};
        Vx::ColorF mRim{0.0f, 0.0f, 0.0f, 1.0f};
    };
    static constexpr const char* kOutlineShader = "OutlineVC";

    explicit cModelColorFade(void* owner = nullptr) : mpOwner(owner) {}
    virtual ~cModelColorFade() = default;

    // Back to no fade.
    void reset() {
        mpData = nullptr;
        mFadeTime = 10.0f;
        mTime = 0.0f;
        mbActive = 0;
    }
    // Takes the model's materials as they are now; once after the model exists.
    void setup(const Vx::cModel& model);
    // Takes the model's material colours as every entry's own colour and current colour;
    // logged and nothing when the entries were not made for a model of that many materials.
    void resetDefaultMaterial(const Vx::cModel& model);
    // Starts toward the preset (none: back to the materials' own colours) unless it is the
    // current one. fadeTime is the fade's length when the preset has none of its own.
    bool start(const cModelColorFadeData* data, float fadeTime = 10.0f);
    // One frame of dt frames, written into the model's materials.
    void update(Vx::cModel& model, float dt);

    void* mpOwner;
    int32_t mOutlineMaterial = -1;
    const cModelColorFadeData* mpData = nullptr;
    std::vector<MATERIAL_FADE_T> mMaterials;
    // Time since the fade started, and the fade's length without a preset, in frames.
    float mTime = 0.0f;
    float mFadeTime = 10.0f;
    uint8_t mbActive = 0;
};

// Sets the preset's mask bit of the model's first material of that exact name; a material past
// the mask's 64 bits is logged and changes nothing, an unknown name changes nothing.
void cModelColorFadeData_appendMaterialFilter(cModelColorFadeData& data, const Vx::cModel& model,
                                              const char* material);
