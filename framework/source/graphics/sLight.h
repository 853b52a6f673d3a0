#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Color.h"
#include "math/Vector.h"
#include "platform/RecursiveMutex.h"
#include "system/Singleton.h"

namespace Vx {

// A light: an id from the light manager's counter (the first light gets 1) and a colour
// whose alpha is its intensity.
class iLight {
public:
    iLight();
    virtual ~iLight() = default;
    iLight(const iLight&) = delete;
    iLight& operator=(const iLight&) = delete;

    uint32_t getId() const { return mId; }

    ColorF mColor{1.0f, 1.0f, 1.0f, 1.0f};

private:
    uint32_t mId;
};

class cDirectionalLight : public iLight {
public:
    bool mbEnable = true;
    Vec3 mDirection{0.0f, -1.0f, 0.0f};
};

class cPointLight : public iLight {
public:
    bool mbEnable = true;
    Vec3 mPos{0.0f, 0.0f, 0.0f};
    float mRangeMin = 250.0f;
    float mRangeMax = 500.0f;
};

// One scene's lighting: so far the directional and point lights; the lists are guarded by
// the group's lock, since model options change lights from task jobs.
class cLightGroup {
public:
    cLightGroup() = default;
    virtual ~cLightGroup();
    cLightGroup(const cLightGroup&) = delete;
    cLightGroup& operator=(const cLightGroup&) = delete;

    // Takes the light.
    void addLight(cPointLight* light);
    // Deletes the first point light of that id; an unknown id does nothing.
    void removeLight(uint32_t id);
    cPointLight* findLight(uint32_t id) const;
    bool hasPointLights() const { return !mPointLights.empty(); }

    uint8_t mTag = 255;
    uint8_t mAmbientMode = 0;
    std::vector<std::unique_ptr<iLight>> mDirectionalLights;
    std::vector<std::unique_ptr<cPointLight>> mPointLights;

private:
    mutable platform::RecursiveMutex mMutex;
};

// The light groups of the running scene; a model picks one by index (the last one for an
// index past the end).
class sLight : public Singleton, public GlobalInstance<sLight> {
public:
    sLight() = default;
    ~sLight() override = default;

    uint32_t takeLightId() { return ++mIdCounter; }

    // The group's enabled point lights of visible colour that reach the sphere, nearest first;
    // nothing for a centre that is not finite.
    static void gatherLights(const cLightGroup& group, std::vector<iLight*>& out, const Vec3& center,
                             float radius);

    size_t getGroupCount() const { return mGroups.size(); }
    // min(index, count - 1); null without groups.
    cLightGroup* selectGroup(uint32_t index) const;

    std::vector<std::unique_ptr<cLightGroup>> mGroups;

private:
    std::atomic<uint32_t> mIdCounter{0};
};

}  // namespace Vx
