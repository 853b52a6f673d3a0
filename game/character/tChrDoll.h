#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"
#include "math/cEasing.h"
#include "system/Task.h"

namespace Vx {
class cModel;
}
class cChrDatabase;
class cYoruneHunt_BodyTexture;
class tRizavodi;

// A character's model shown without a character: placed by a position, angles and scale, with
// the heroine's equipped weapons and head gear, her cloth ribbon and outfit textures, a
// blinking face and an opacity fade. Menus and scenes make and pose dolls through scripts.
class tChrDoll : public Vx::Task {
public:
    static constexpr uint16_t kDefaultPriority = 4192;
    static constexpr uint8_t kClothFlags = 6;
    static constexpr float kFadeFrames = 15.0f;
    static constexpr float kBlinkMin = 30.0f;
    static constexpr float kBlinkMax = 240.0f;
    // Animation key of the face.
    static constexpr int32_t kFaceKey = 0;
    static constexpr uint8_t kDrawLayers[2] = {2, 3};

    // One equipped item on the doll: its model on a joint of the doll's model.
    struct WEAPON_T {
        std::shared_ptr<Vx::cModel> mModel;
        Vx::cAttachmentRot mAttachment;
        float mScale = 1.0f;
    };

    tChrDoll();
    ~tChrDoll() override;

    void start() override {}
    void updateA() override;
    void updateB() override;
    void updateC() override {}
    void draw() override;
    void kill() override;
    void receiveMessage(const Vx::TASK_MESSAGE_T& message) override { (void)message; }

    // The model of the variant, its face, cloth and outfit textures, then the equipment; a
    // second setup replaces them. Without the model file loaded the doll stays empty.
    void setup(const cChrDatabase* database, uint8_t variant);
    // The weapons rebuilt from the heroine's equipment, her outfit and head gear applied; a
    // pending refresh ends here with a fade back in.
    void applyEquipment();
    // Maps the animation key of the variant's (else the common) resource to the model; false
    // when it is not found or not loaded.
    bool registAnimation(int32_t key);
    // Replays the face and picks the next blink; the first one leaves the face on its last
    // frame.
    void blink();
    void setCameraMask(uint32_t mask);
    // The model of the entry and variant with its face, cloth, outfit and equipment (setup).
    void load(const cChrDatabase* database, uint8_t variant);
    // Plays the animation of the name's hash from the variant's (else the common) list,
    // looping; false when the doll is not loaded or has no such animation.
    bool setAnimation(uint32_t nameHash);
    // The parts on the doll: each a shared model and the attachment it follows.
    std::vector<WEAPON_T>& getParts() { return mWeapons; }
    // Whether the address is a doll that exists, has been handed to the scheduler and is
    // neither dying nor dead.
    static bool isLiveDoll(const void* address);
    // The live doll whose parts list holds the entry, or null.
    static tChrDoll* findPartsHolder(const void* entry);
    // A database and a model, no refresh pending, and an alpha of at least 1e-5.
    bool isShown() const;
    // White with the alpha.
    Vx::Color getColor() const;
    // The offset an item of the model kind (its name's hash) sits at from its joint.
    static Vx::Vec3 getItemOffset(uint32_t modelKindHash);
    // The world matrix from the position, angles (degrees) and scale.
    void buildMatrix();

    const std::shared_ptr<Vx::cModel>& getModel() const { return mModel; }
    tRizavodi* getCloth() const { return mCloth; }
    cYoruneHunt_BodyTexture* getBodyTexture() const { return mBodyTexture.get(); }
    const std::vector<WEAPON_T>& getWeapons() const { return mWeapons; }

    bool mbShown = true;
    uint32_t mCameraMask;
    uint16_t mPriority = kDefaultPriority;
    Vx::Vec3 mPosition;
    Vx::Vec3 mAngles;
    Vx::Vec3 mScale{1.0f, 1.0f, 1.0f};
    Vx::Matrix mMatrix;
    Vx::cEasing<float> mAlpha;
    const cChrDatabase* mDatabase = nullptr;
    uint8_t mVariant = 0;
    float mBlinkTimer = -1.0f;
    // Set by scripts: the doll neither updates nor draws until its equipment is rebuilt.
    bool mbRefreshPending = false;

private:
    static void drawCallback(void* object);
    bool isHeroine() const;
    void createCloth();
    void killCloth();
    void applyHeadGear();
    void drawModels();

    std::shared_ptr<Vx::cModel> mModel;
    std::vector<WEAPON_T> mWeapons;
    tRizavodi* mCloth = nullptr;
    std::unique_ptr<cYoruneHunt_BodyTexture> mBodyTexture;
};
