#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"
#include "graphics/cCameraAnimation.h"

// Plays authored camera animations for cut-ins and scripted shots: the camera model's node,
// posed at the animation's time, gives the eye, look-at point, field of view and the up
// vector, which the component writes to its camera. It only holds weight while its name is
// forced; with returnWhenDone it lets go of that once a played animation has stopped, and the
// camera fades back to the selector's own choice.
class cCameraComponentAnimation : public iCameraComponent {
public:
    static constexpr const char* kCameraModelPath = "Model/Object/System/CameraModel/CameraModel.zkmdl";
    static constexpr uint16_t kClearBlendFrames = 300;

    // It reads no block: one given is ignored. The camera model is taken from the loaded
    // files; without it the component has none (it then never advances time).
    cCameraComponentAnimation(tGameCamera* owner, const std::string& name,
                              const iCameraComponentData* block = nullptr);
    // The camera's up vector goes back to the one derived from its view.
    ~cCameraComponentAnimation() override;

    // Stopped, nothing to play, time 0, no return.
    void reset() override;
    void update() override;
    // Blend frames 300; the registered data groups are deleted from the player.
    void clearData() override;
    // The base line, and " Animation time/length" while an animation is set.
    void describe(std::string& out) const override;

    // The length of the playing animation in timer frames; 0 without one.
    float getLength() const;

    Vx::cCameraAnimation mAnimation;
    uint8_t mbReturnWhenDone = 0;
    // The data groups registered for this component by the camera scripts.
    std::vector<int32_t> mDataGroups;
};
