#pragma once
#include <picojson.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/cAttackData.h"
#include "event/cEvComItemDropData.h"
#include "event/iEventComponent.h"
#include "math/Vector.h"

class cBgObjectModel;
class iDatabase;
class tBg;

// The look of one kind of gathering point, one element of "MaterialSource" in the stage
// database's "Model" member; points find theirs by their model's path.
struct MATERIAL_SOURCE_DATA_T {
    enum KIND : uint8_t { KIND_MINE = 0, KIND_GATHER = 1, KIND_NONE = 255 };
    static constexpr const char* kKindNames[2] = {"Mine", "Gather"};

    // The keys of one element; a key of the wrong JSON type is logged with the file's name
    // and keeps its default.
    void read(const picojson::object& object, const std::string& file);
    // An effect and sound text: "<effect path> <sound name>", "-" (or a word starting with
    // it) for none; a text of one word leaves the sound 0.
    static FX_REF_T parseFx(const std::string& text);

    uint8_t mKind = KIND_NONE;
    uint32_t mModelHash = 0;  // hashPath of "mModelPath", 0 when empty
    Vx::Vec3 mCenterOffset;
    float mEffectScale = 1.0f;
    bool mbEmptyVanish = false;
    FX_REF_T mFxActive;
    FX_REF_T mFxHit;
    FX_REF_T mFxEmpty;
    // Kept for the data's sake; nothing plays it.
    FX_REF_T mFxFinish;
    std::vector<std::string> mEmptyHideMesh;
};

// A gathering point: the event component that makes a model stage object a mining rock or a
// plant. Every mInterval-th strike of the heroine yields items from its drop list into the
// inventory, with the discovery HUD, enchant-unlock experience and a ticket message; after
// mRequestMax yields the point is empty (its idle effect gone, meshes hidden or the object
// switched off) until a visit three game days after its last yield.
class cEvComMaterialSource : public iEventComponent {
public:
    // mFlags bits.
    enum : uint8_t { FLAG_DAY = 1u << 0, FLAG_NIGHT = 1u << 1, FLAG_NO_FX = 1u << 2 };
    static constexpr const char* kFlagNames[3] = {"Day", "Night", "NoFx"};
    static constexpr uint8_t kAllSeasons = 15;
    // A point yielded on day d stays empty through day d + kRespawnDays - 1.
    static constexpr int32_t kRespawnDays = 3;
    static constexpr uint8_t kSoundPool = 0;
    static constexpr float kSoundDistance = 1200.0f;
    static constexpr float kPitchMin = 0.95f;
    static constexpr float kPitchMax = 1.05f;
    static constexpr uint8_t kDiscoveryGroup = 2;

    // The random draws: [a, b] for integers and [a, b) for floats. Tests replace them.
    struct RANDOM_T {
        std::function<int32_t(int32_t, int32_t)> mInt;
        std::function<float(float, float)> mFloat;
    };

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    // Reads "MaterialSource" of "Model" in the stage database, replacing the records; a
    // missing file leaves none. loadDatabaseFrom takes a parsed root (file names the log).
    static void loadDatabase();
    static void loadDatabaseFrom(const picojson::value& root, const std::string& file);
    static void releaseDatabase();
    static const std::vector<MATERIAL_SOURCE_DATA_T>& getDatabase();

    explicit cEvComMaterialSource(cEventObject* object);
    // The idle effect is killed at once.
    ~cEvComMaterialSource() override;

    std::unique_ptr<iEventComponent> clone() const override;
    uint8_t getType() const override { return TYPE_MATERIAL_SOURCE; }
    void update(float dt) override;
    bool isHittable() const override { return true; }
    bool acceptsHit(const cAttack& attack) override;
    void onHit(const cAttack& attack, iBgObject::EVENT_HIT_T& hit) override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // Strikes per yield; 0 counts as 1.
    uint32_t getInterval() const { return mInterval == 0 ? 1u : mInterval; }
    bool isEmptyByCount() const { return mStrikeCount / getInterval() >= mRequestMax; }
    // Where a strike of the attack lands (its leading volume) and, when asked, the direction
    // from there toward the struck object.
    Vx::Vec3 getStrikePoint(const cAttack& attack, Vx::Vec3* direction) const;
    // Whether the point may yield this visit (the set-up test of time, season and the
    // gathered-point records).
    bool isAvailable() const;
    // The record of the point, or null when the database holds none.
    const MATERIAL_SOURCE_DATA_T* getData() const;
    // The owner's position in its stage's list of gathering points, or -1.
    int32_t getSourceIndex() const;

    int32_t randomInt(int32_t a, int32_t b) const;
    float randomFloat(float a, float b) const;

    // --- configured ---
    uint8_t mFlags = 0;
    uint8_t mRequestMax = 3;
    uint8_t mDropCount = 1;
    uint8_t mInterval = 3;
    uint8_t mSeason = kAllSeasons;
    cEvComItemDropData mItems;
    // --- run time ---
    uint8_t mDatabaseIndex = 0;
    uint32_t mStrikeCount = 0;
    uint32_t mIdleEffect = 0;
    bool mbEmpty = false;
    bool mbSetUp = false;
    RANDOM_T mRandom;

protected:
    cEvComMaterialSource(const cEvComMaterialSource& other);

private:
    // The owner when it is a model object that has run its first update.
    cBgObjectModel* getReadyModelObject() const;
    void trySetUp();
    void startIdleEffect();
    void stopIdleEffect();
    // Vanish and hidden meshes follow the empty state.
    void applyEmptyLook();
    void playStrike(const FX_REF_T& fx, const Vx::Vec3& position, const Vx::Vec3& direction) const;
    void yield(const iDatabase& item, const iBgObject::EVENT_HIT_T& hit);
};
