#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "math/Color.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "platform/RecursiveMutex.h"
#include "system/Singleton.h"

namespace Vx {

// A light: an id from the light manager's counter (the first light gets 1) and a colour
// whose alpha is its intensity. Each kind writes and reads its own keys as text JSON.
class iLight {
public:
    iLight();
    virtual ~iLight() = default;
    iLight(const iLight&) = delete;
    iLight& operator=(const iLight&) = delete;

    // The kind's keys as member lines at the depth, a comma after every key but the last.
    virtual void writeJson(std::string& out, uint8_t depth) const = 0;
    // A missing key keeps its field; the result is that of the last key's getter.
    virtual bool readJson(const picojson::object& object) = 0;

    uint32_t getId() const { return mId; }

    ColorF mColor{1.0f, 1.0f, 1.0f, 1.0f};

private:
    uint32_t mId;
};

class cAmbientLight : public iLight {
public:
    void writeJson(std::string& out, uint8_t depth) const override;
    bool readJson(const picojson::object& object) override;
};

class cHemisphereLight : public iLight {
public:
    void writeJson(std::string& out, uint8_t depth) const override;
    bool readJson(const picojson::object& object) override;

    Vec3 mDirection{0.0f, -0.1f, 0.0f};
    ColorF mColorSky{1.0f, 1.0f, 1.0f, 0.5f};
};

class cRimLight : public iLight {
public:
    void writeJson(std::string& out, uint8_t depth) const override;
    bool readJson(const picojson::object& object) override;

    Vec3 mDirection{0.0f, 0.0f, 1.0f};
};

class cCameraLight : public iLight {
public:
    void writeJson(std::string& out, uint8_t depth) const override;
    bool readJson(const picojson::object& object) override;

    cRangeValue<float> mThreshold{0.8f, 0.85f};
};

class cDirectionalLight : public iLight {
public:
    void writeJson(std::string& out, uint8_t depth) const override;
    bool readJson(const picojson::object& object) override;

    bool mbEnable = true;
    Vec3 mDirection{0.0f, -1.0f, 0.0f};
};

class cPointLight : public iLight {
public:
    void writeJson(std::string& out, uint8_t depth) const override;
    // Enables the light before reading: a light read from data is on.
    bool readJson(const picojson::object& object) override;

    bool mbEnable = true;
    Vec3 mPos{0.0f, 0.0f, 0.0f};
    float mRangeMin = 250.0f;
    float mRangeMax = 500.0f;
};

// One scene's lighting: the four embedded lights, the directional lights and the point
// lights; the lists are guarded by the group's lock, since model options change lights from
// task jobs.
class cLightGroup {
public:
    enum AmbientMode : uint8_t { AMBIENT_FLAT = 0, AMBIENT_HEMISPHERE = 1 };

    cLightGroup();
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
    uint8_t mAmbientMode = AMBIENT_FLAT;
    cAmbientLight mAmbient;
    cHemisphereLight mHemisphere;
    cRimLight mRim;
    cCameraLight mCameraLight;
    std::vector<std::unique_ptr<iLight>> mDirectionalLights;
    std::vector<std::unique_ptr<cPointLight>> mPointLights;

private:
    mutable platform::RecursiveMutex mMutex;
};

// The light groups of the running scene; a model picks one by index (the last one for an
// index past the end). Stages replace the groups under the manager's lock.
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

    // Kept for the scene code; nothing here gives it a meaning yet.
    int16_t mValue = -1;
    std::vector<std::unique_ptr<cLightGroup>> mGroups;

private:
    std::atomic<uint32_t> mIdCounter{0};
};

}  // namespace Vx
