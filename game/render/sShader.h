#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/sShader.h"
#include "model/cModel.h"
#include "system/Singleton.h"

namespace Zarnik {
class CConstantBuffer;
}

namespace Vx {
struct cbScene;
}

// The game's shaders: its model shader set behind the framework's two built-ins, the scene
// constants every model draw reads (cbScene, 1088 bytes at slot 0), the shader hook that swaps
// a material's shader for the variant the pass and the material's state need, and the wind
// state the wind shaders sway with.
class sShader : public Vx::Singleton, public Vx::GlobalInstance<sShader> {
public:
    static constexpr uint32_t kConstantBufferBytes = 1088;
    // The sway's delay line: a ring whose write position moves backward; the delayed sway
    // reads 59 and 58 places behind it.
    static constexpr uint32_t kWindHistory = 64;
    static constexpr uint32_t kWindDelay = 59;
    // mWind's values: segment time left (seconds), previous and next target, sway, delayed
    // sway.
    enum : uint32_t { WIND_T = 0, WIND_P, WIND_Q, WIND_W, WIND_D };
    static constexpr uint32_t kSceneSlot = 0;
    static constexpr uint32_t kShaderCount = 53;
    // Registry entries the hook and the tests name.
    enum ENTRY : uint32_t {
        ENTRY_MAGMA = 21,
        ENTRY_FIRST_ALPHA_TO_COVERAGE = 22,
        ENTRY_LAST_ALPHA_TO_COVERAGE = 30,
        ENTRY_MAGMA_DEPTH_FADE = 41,
    };
    static constexpr uint8_t kShadowMapSlot = 5;

    // Makes the constant buffer on the device.
    sShader();
    ~sShader() override;

    // The wind's five values, its frame clock and its history back to zero.
    void resetWind();
    // Once a frame while the game is not paused: the sway wanders towards targets drawn
    // once a second, their size following the calendar's wind, by the frame step of the
    // in-game process's clock (the timer's frame delta without one).
    void updateWind();
    // The same by a given frame step, target frame rate, wind strength and draw in [0, 1]
    // (the draw is only taken when a new segment starts).
    void updateWind(float step, float baseFps, float wind, const std::function<float()>& draw);

    // Builds the shader set once the common resources are in: the scene binder installed, the
    // registry started again from its two built-ins when it holds more, the 51 game shaders
    // registered in table order (entries 22-30 with the alpha-to-coverage flag), the shader
    // hook installed and the shadow map's slot set to 5.
    void setup();
    uint32_t mSetupCount = 0;

    // The scene binder: fills cbScene for one draw.
    void setupScene(const Vx::sShader::SCENE_T& scene);
    // The shader hook (context: this object): true when it applied a substituted shader and
    // ran the material's post-apply callable, false when the caller applies the material's own
    // shader (or, in the shadow pass, "Depth").
    static bool selectShader(void* context, const Vx::cModel::SHADER_SETUP_CB_PARAM_T& param);
    // The shader the hook ends at for a draw (the start shader when nothing applies).
    static const Zarnik::IModelShader* chooseShader(const Vx::cModel::SHADER_SETUP_CB_PARAM_T& param);

    // Factor pairs kept with the values they came from, so that a binder call divides only for
    // a light or fog whose values changed since the call before: the point lights' attenuation
    // by buffer place, the two distance fogs and the height fog.
    struct FACTOR_CACHE_T {
        struct PAIR_T {
            float mKey[4] = {};
            float mFactor[2] = {};
            bool mbValid = false;
        };
        PAIR_T mAttenuation[4];
        PAIR_T mDistanceFog[2];
        PAIR_T mHeightFog;
    };

    // Fills the scene constants into a mapped buffer; the gaps are left as they are.
    static void fillScene(const Vx::sShader::SCENE_T& scene, Vx::cbScene& out);
    // The same, with the factor pairs of earlier calls at hand.
    static void fillScene(const Vx::sShader::SCENE_T& scene, Vx::cbScene& out, FACTOR_CACHE_T& factors);

    // Registry name and file of entry i (2 <= i < 53); null past the table.
    static const char* getEntryName(uint32_t index);
    static std::string getEntryPath(uint32_t index);

    const std::shared_ptr<Zarnik::CConstantBuffer>& getConstantBuffer() const { return mConstantBuffer; }

    float mWind[5] = {};
    float mWindHistory[kWindHistory] = {};
    uint8_t mWindWrite = 0;
    // The sway's frame clock F.
    float mWindFrame = 0.0f;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mConstantBuffer;
    FACTOR_CACHE_T mFactors;
};
