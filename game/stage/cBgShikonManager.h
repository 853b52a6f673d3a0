#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"

class iDatabase;
namespace Vx {
class cModel;
}

class cBgShikonManager;

// One floating pickup: the shikon item it gives, spinning and bobbing above its base point
// until the heroine walks into it.
class cBgShikon {
public:
    static constexpr float kReachHeight = 100.0f;
    static constexpr float kReachSquared = 1600.0f;
    static constexpr float kFloatHeight = 75.0f;
    static constexpr float kBobHeight = 10.0f;
    static constexpr uint16_t kPickupSound = 839;
    static constexpr uint8_t kPickupSoundFlags = 8;

    cBgShikon(const iDatabase* item, const uint16_t (&requirements)[6], uint8_t index, const Vx::Vec3& base,
              float yaw);
    virtual ~cBgShikon() = default;

    // One frame: false once the heroine has collected it (the item is in the inventory and
    // marked collected); otherwise the world matrix is rebuilt from the manager's time.
    bool tick(const cBgShikonManager& manager);

    // The first parameter with the largest requirement (0 when none is above 0).
    uint8_t getDominantParameter() const;

    const iDatabase* mpItem;
    uint16_t mRequirements[6];
    uint8_t mIndex;
    Vx::Vec3 mBase;
    float mYaw;
    Vx::Matrix mWorld;
};

// The shikon pickups of the village paddy: one per shikon item the paddy's rice has earned
// and the heroine has neither in her inventory nor collected before, placed in a ring around
// the field, sharing one spinning model.
class cBgShikonManager : public Vx::Object {
public:
    static constexpr const char* kTablePath = "Param/Game/Shikon.json";
    static constexpr const char* kModelPath = "Model/Object/Item/Shikon/Shikon.zkmdl";
    static constexpr const char* kSpinJoint = "Shikon_B";
    static constexpr const char* kMaterialNames[3] = {"Shikon_Mat", "Shikon_EFF_A_Mat", "Shikon_EFF_B_Mat"};
    static constexpr const char* kParameterNames[6] = {"Hp", "Strength", "Vital", "Eat", "Luck", "Magic"};
    static constexpr const char* kFirstFlag = "199_Hajimete_Shikon";
    static constexpr uint8_t kPlaceTries = 16;
    static constexpr float kMinSpacingSquared = 4900.0f;
    static constexpr float kSpinPerFrame = -0.0175f;
    static constexpr uint8_t kNoMaterial = 255;
    static constexpr uint16_t kDrawPriority = 4160;

    // The colours of a pickup whose dominant parameter is the record's index.
    struct COLOR_T {
        Vx::Vec4 mBodySpecular{1.0f, 1.0f, 1.0f, 1.0f};
        Vx::Vec4 mEffectColor{1.0f, 1.0f, 1.0f, 1.0f};
    };
    // A shikon item the rice has earned, with its six requirements.
    struct CANDIDATE_T {
        const iDatabase* mpItem = nullptr;
        uint16_t mRequirements[6] = {};
    };

    cBgShikonManager();
    ~cBgShikonManager() override;
    cBgShikonManager(const cBgShikonManager&) = delete;
    cBgShikonManager& operator=(const cBgShikonManager&) = delete;

    // Reads the colour table; entries of the wrong shape and unknown parameter names are
    // logged and skipped. False when the file is missing or has no "Models" array.
    static bool setupStaticData();
    // Every record back to white (tests, and a fresh set-up).
    static void resetStaticData();
    static const COLOR_T& getColor(uint8_t parameter);

    // The shikon items due now, in requirement-list order.
    static std::vector<CANDIDATE_T> findCandidates();
    // A manager with one pickup per candidate placed around the field frame at a radius in
    // range (min, max), or null when nothing is due.
    static std::unique_ptr<cBgShikonManager> create(const Vx::Matrix& field, const Vx::Vec2& range);

    void update(float step);
    bool hasPickups() const { return !mPickups.empty(); }
    // Adds the draw callback to the opaque, translucent and shadow layers while pickups exist
    // and the in-game process shows the stage and its pickups.
    void registerDraw() const;
    // Draws every pickup with its dominant parameter's colours. Main thread.
    static void drawCallback(void* object);

    float getTime() const { return mTime; }
    const std::vector<std::unique_ptr<cBgShikon>>& getPickups() const { return mPickups; }
    Vx::cModel* getModel() const { return mpModel.get(); }
    int32_t getSpinJoint() const { return mSpinJoint; }
    const std::array<uint8_t, 3>& getMaterialSlots() const { return mMaterialSlots; }

private:
    void draw();

    std::shared_ptr<Vx::cModel> mpModel;
    int32_t mSpinJoint = -1;
    std::array<uint8_t, 3> mMaterialSlots{kNoMaterial, kNoMaterial, kNoMaterial};
    std::vector<std::unique_ptr<cBgShikon>> mPickups;
    float mTime = 0.0f;
};
