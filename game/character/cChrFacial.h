#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "math/cRangeValue.h"

class tCharacter;

namespace Vx {
class cModel;
class cModelTextureChange;
class cPartsAnimation;
}  // namespace Vx

// A character's face: an expression out of twelve, chosen from its state each frame unless a
// script holds it, played on animation layer 2; the expression's mouth animation on layer 3
// while the character talks; blinks at random intervals, by sliding an eye material's
// texture (the UV wink) or by replaying the face animation; and the neck and head kept
// additive over the body animation.
class alignas(64) cChrFacial {
public:
    static constexpr uint8_t kSlotCount = 12;
    static constexpr const char* kSlotNames[kSlotCount] = {"Base",  "Hohoemi", "Warai",   "Utumuki",
                                                           "Fuman", "Naki",    "Ikari",   "Kizuki",
                                                           "Odoroki", "Damage", "Down",   "Dead"};
    enum SLOT : uint8_t { SLOT_BASE = 0, SLOT_IKARI = 6, SLOT_DAMAGE = 9, SLOT_DOWN = 10, SLOT_DEAD = 11 };
    static constexpr uint8_t kNoExpression = 255;
    // The action in which every face is held.
    static constexpr uint16_t kHeldAction = 270;
    // A UV wink closes and opens the eye over this many frames.
    static constexpr float kWinkFrames = 8.0f;
    // A new expression plays only its closing frames into the held pose.
    static constexpr float kExpressionTail = 6.0f;

    // mFlags bits.
    static constexpr uint32_t FLAG_HELD = 1u << 0;        // expression held by the script
    static constexpr uint32_t FLAG_HELD_INIT = 1u << 1;   // the held expression was initialised
    static constexpr uint32_t FLAG_NECK_HEAD = 1u << 2;   // neck/head hooks installed
    static constexpr uint32_t FLAG_NO_FACE = (1u << 3) | (1u << 4);
    static constexpr uint32_t FLAG_NO_TALK = (1u << 5) | (1u << 6);
    static constexpr uint32_t FLAG_NO_BLINK = (1u << 7) | (1u << 8);
    static constexpr uint32_t FLAG_EYE_HELD = 1u << 8;  // set by setEyeOpen
    // Cleared at each action start.
    static constexpr uint32_t kActionClearMask = (1u << 0) | (1u << 4) | (1u << 6) | (1u << 8);

    // The animations of one expression: the model's animation ids (0: none registered).
    struct RECORD_T {
        int32_t mFace = 0;
        int32_t mTalk = 0;
    };

    // The expression records by slot. The twelve named slots sit in place, so the update's
    // look-up is an index; a slot past them, which only a script names, goes to a short list.
    class cExpressionTable {
    public:
        // The slot's record, made with both ids 0 when it has none.
        RECORD_T& operator[](uint8_t slot);
        const RECORD_T* find(uint8_t slot) const {
            if (slot < kSlotCount) return (mPresent >> slot) & 1u ? &mRecords[slot] : nullptr;
            return findExtra(slot);
        }
        bool contains(uint8_t slot) const { return find(slot) != nullptr; }
        size_t size() const;

    private:
        const RECORD_T* findExtra(uint8_t slot) const;

        uint16_t mPresent = 0;
        RECORD_T mRecords[kSlotCount] = {};
        std::vector<std::pair<uint8_t, RECORD_T>> mExtra;
    };

    // What an update reads of the world, looked up once per update: the running action and the
    // conversation entry the character speaks in.
    struct FRAME_T;

    struct UV_WINK_T {
        // Declared, so that the optional below can be made within this class's definition
        // (clang will not default-construct a nested class with member initialisers there).
        UV_WINK_T() {}
        int32_t mMaterial = -1;
        Vx::cRangeValue<Vx::Vec2> mRange;
        Vx::cEasing<float> mEasing;
    };

    // The two layers are plain records that the component steps itself, each with its layer
    // number fixed: their state lies in the component's per-frame block, with no table of
    // virtual calls between the update and the numbers it reads.

    // The face layer and the blink.
    class cAnimationBase {
    public:
        static constexpr uint8_t kLayer = 2;
        uint8_t getLayer() const { return kLayer; }
        // Clears both players of the layer at once, without a blend.
        void stop(tCharacter* character);
        void update(tCharacter& character, cChrFacial& facial, const RECORD_T& record, const FRAME_T& frame);

        int32_t mCurrent = -1;
        float mBlinkTimer = 0.0f;
        // Blinks so far (the timer ran out).
        uint32_t mBlinkCount = 0;
        // Held in place: it is read with the timer every frame.
        std::optional<UV_WINK_T> mWink;
    };

    // The mouth layer.
    class cAnimationTalk {
    public:
        static constexpr uint8_t kLayer = 3;
        uint8_t getLayer() const { return kLayer; }
        void stop(tCharacter* character);
        void update(tCharacter& character, cChrFacial& facial, const RECORD_T& record, const FRAME_T& frame);

        int32_t mCurrent = -1;
        float mTalkTime = 0.0f;
    };

    cChrFacial();
    virtual ~cChrFacial();
    cChrFacial(const cChrFacial&) = delete;
    cChrFacial& operator=(const cChrFacial&) = delete;

    // Registers the facial animations of the character's database resources with its model
    // and fills the expression map.
    void registAnimationDataFromDatabase(tCharacter& character);
    // The eye material's texture slides within the range when the character blinks.
    void setupUvWink(tCharacter& character, const std::string& material, const Vx::cRangeValue<Vx::Vec2>& range);
    // Holds the wink at a value (0 and 1 open, 0.5 shut) and stops the automatic blink.
    void setEyeOpen(float value);
    // Stops the face layer, then the mouth layer.
    void reset(tCharacter* character = nullptr);
    // At an action start: an eye held shut by the script opens, and the action's facial
    // flags go.
    void onActionStart();
    // Once a frame from the character's model update.
    void update(tCharacter& character);
    bool isTalking(const tCharacter& character) const;
    void setupNeckHead(tCharacter& character);
    // The expression the character's state asks for this frame (the hold test included).
    uint8_t chooseExpression(const tCharacter& character);

    const RECORD_T* findRecord(uint8_t slot) const { return mExpressions.find(slot); }
    // The expression textures: a texture change whose variant follows the expression.
    void setTextureChange(std::unique_ptr<Vx::cModelTextureChange> change);
    Vx::cModelTextureChange* getTextureChange() const { return mpTextureChange.get(); }

    // What the update reads and writes every frame lies in the object's first three cache
    // lines, in this order: the flags and frame counts, the mouth's clock, the model parts kept
    // for both layers, the face's clock and wink, and the first expression records. What it
    // reads only on a change or a blink comes after them.
    uint32_t mFlags = 0;
    uint8_t mExpression = kNoExpression;
    uint8_t mFaceBlendIn = 6;
    uint8_t mFaceFadeOut = 15;
    uint8_t mTalkBlendIn = 6;
    uint8_t mTalkFadeOut = 15;
    cAnimationTalk mTalk;

private:
    // The mouth layer and the wink's texture scroll of the model they were found on (the face
    // layer is kept further down: it is needed only when the face changes). A model only ever
    // adds layers and keeps its materials, so they stay good while the character keeps that
    // model; the weak reference tells a new model from the old one even at the same address,
    // and a layer the model lacked is looked for again.
    // The material whose scroll is kept (-1 none).
    int32_t mWinkMaterial = -1;
    std::weak_ptr<Vx::cModel> mKeptModel;
    Vx::cPartsAnimation* mpTalkLayer = nullptr;
    // The wink material's scroll, null until looked up or when the model lacks it.
    float* mpWinkScroll = nullptr;
    std::unique_ptr<Vx::cModelTextureChange> mpTextureChange;

public:
    cAnimationBase mFace;
    cExpressionTable mExpressions;
    Vx::cRangeValue<uint16_t> mBlinkInterval{90, 240};

    struct NECK_HEAD_T {
        int32_t mJoint = -1;
        Vx::Quaternion mSaved;
        Vx::Quaternion mFace;
    };
    std::vector<NECK_HEAD_T> mNeckHead;

private:
    Vx::cPartsAnimation* mpFaceLayer = nullptr;

    bool isTalking(const tCharacter& character, const FRAME_T& frame) const;
    uint8_t chooseExpression(const tCharacter& character, const FRAME_T& frame);
    // The character's animation layer 2 or 3 through the kept pointers (any other index is
    // looked up).
    Vx::cPartsAnimation* findLayer(const tCharacter& character, uint8_t index);
    // Forgets the kept parts when the character's model is not the one they were found on.
    void checkModel(const tCharacter& character);
    // The scroll of the wink's material on the character's model, or null.
    float* findWinkScroll(const tCharacter& character, int32_t material);
};
