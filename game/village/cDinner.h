#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include <picojson.h>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "platform/RecursiveMutex.h"
#include "system/cRandomTable.h"

class cCookingDatabase;
class cFoodMenu;
class cSpecFood;
class tCharacter;
namespace Vx {
class cModel;
class cRandom;
}  // namespace Vx

// The placement data of the dinner table, from "Param/Game/Dinner.json": per diner the
// chopsticks, one dish model per tableware kind, and where each sits in the diner's space.
namespace nDinner {

constexpr const char* kDataPath = "Param/Game/Dinner.json";
constexpr uint8_t kDinerCount = 6;
// Tableware kinds (0 Chawan, 1 Donburi, 2 Owan, 3 Sara, 4 Yunomi), which are also the
// number of menu slots on the table.
constexpr uint8_t kDishCount = 5;
// Deploy 0 places the chopsticks, deploys 1-5 the dishes of menu slots 0-4.
constexpr uint8_t kDeployCount = 6;
constexpr uint8_t kAttachCount = 2;
constexpr uint8_t kNone = 255;
// The diners in table order: the heroine, then the family.
extern const char* const kDinerNames[kDinerCount];

// One joint of a held model bound to one joint of the diner; angles in radians.
struct DINNER_ATTACH_T {
    std::string mSrcName;
    std::string mDstName;
    Vx::Vec3 mTranslate{0.0f, 0.0f, 0.0f};
    Vx::Vec3 mRotate{0.0f, 0.0f, 0.0f};
};

// What a held model reads: its model path and how it sits in the hand.
class iDataDish {
public:
    virtual ~iDataDish() = default;
    // Fills the record from its JSON value; a member of the wrong type is logged with the
    // file's path and left empty.
    virtual void read(const picojson::value& value, const char* path) = 0;

    std::string mModelPath;
};

class cDataChopsticks : public iDataDish {
public:
    void read(const picojson::value& value, const char* path) override;

    DINNER_ATTACH_T mAttaches[kAttachCount];
    uint8_t mAttachCount = 0;
};

// A dish of one tableware kind: held at the diner's "L_Weapon".
class cDataDish : public iDataDish {
public:
    cDataDish() { mAttach.mDstName = "L_Weapon"; }
    // A text is the model path; an object gives mModelPath and the first element of "Attach".
    void read(const picojson::value& value, const char* path) override;

    DINNER_ATTACH_T mAttach;
};

struct DATA_DEPLOY_T {
    void read(const picojson::value& value, const char* path);

    Vx::Vec3 mTranslate{0.0f, 0.0f, 0.0f};  // in the diner's space
    float mRotate = 0.0f;                   // radians
};

struct DINER_DATA_T {
    cDataChopsticks mChopsticks;
    cDataDish mDishes[kDishCount];
    DATA_DEPLOY_T mDeploys[kDeployCount];
};

// Reads the file the first time it is called in a run.
void loadDinnerData();
// Replaces every diner's data by the document's; diners without a key keep empty data.
void readDinnerData(const picojson::value& root, const char* path);
// Forgets what was read, so that the next loadDinnerData reads the file again.
void resetDinnerData();
// The data of a diner, or null past the six.
const DINER_DATA_T* getDinerData(uint8_t diner);

}  // namespace nDinner

// Shows or hides the mesh groups of a model: each mesh named "Var<n>_..." is shown when n is
// the group and hidden otherwise; a "Var" name without "_" stays as it is.
void selectVariantMeshes(Vx::cModel& model, uint32_t group);

// A model on the table: its model and where it stands.
class cDishBase {
public:
    cDishBase() = default;
    virtual ~cDishBase() = default;
    cDishBase(const cDishBase&) = delete;
    cDishBase& operator=(const cDishBase&) = delete;

    // Loads (or shares) the model of the path; an empty path releases it. A file that is not
    // loaded leaves the model empty.
    virtual void setModel(const std::string& path, const Vx::Vec3& position, float angle);
    virtual bool isFinished() const { return true; }
    virtual void debugPrint() const {}

    // The table placement: turned by the angle about the vertical axis, at the position.
    Vx::Matrix getTableMatrix() const;

    std::shared_ptr<Vx::cModel> mModel;
    Vx::Vec3 mPosition{0.0f, 0.0f, 0.0f};
    float mAngle = 0.0f;  // radians
};

// One dish of a diner: a menu slot of the meal, how much is left of it and its steam.
class cDish : public cDishBase {
public:
    static constexpr float kEmpty = 1e-5f;
    static constexpr const char* kSteamPath = "Effect/Common/Stage/Home/DishSteam.eft";

    // The steam goes with the dish.
    ~cDish() override;

    void setup(const cSpecFood* food, const std::string& path, const Vx::Vec3& position, float angle,
               uint8_t slot);
    // Shows the cooking's mesh group and starts its steam when it is served hot.
    void applyMenu();
    // No model, no cooking in the slot, or eaten up.
    bool isFinished() const override;
    void debugPrint() const override;

    // The cooking of the dish's menu slot, or null.
    const cCookingDatabase* getCooking() const;
    // Adds the signed change to the amount left (kept in 0..1). Eaten up, the food meshes hide
    // and the steam stops; served again, the menu is applied anew.
    void changeAmount(float delta);
    void stopSteam();

    const cSpecFood* mpFood = nullptr;
    uint8_t mSlot = nDinner::kNone;
    float mAmount = 1.0f;
    uint32_t mSteamId = 0;
};

// One diner's place setting: the chopsticks and five dishes, by menu slot.
class cTableware {
public:
    // Places the diner's settings in front of its character; a diner without a character
    // gets nothing.
    void setup(uint8_t diner, const cSpecFood* food);
    // Picks the dish the diner eats next into mCurrentDish (kNone when every dish is
    // finished) and returns it. The source draws the choice (the shared generators when null).
    uint8_t chooseNextDish(Vx::cRandom* source = nullptr);
    // The frame's placement of the chopsticks and dishes at the table or in the hand.
    void updatePlacement();
    bool areAllFinished() const;
    // Puts the chopsticks' joints into the character's hand, or back to rest when not held.
    // Joints of mode 2 keep their pose.
    static void attachChopsticks(Vx::cModel& chopsticks, const nDinner::cDataChopsticks& data,
                                 const tCharacter* character, bool held);

    uint8_t mDiner = nDinner::kNone;
    cDishBase mChopsticks;
    cDish mDishes[nDinner::kDishCount];
    uint8_t mbChopsticksHeld = 0;
    uint8_t mCurrentDish = nDinner::kNone;
    uint8_t mHandDish = nDinner::kNone;
};

// The dinner-table scene of an evening meal: six place settings, the turn of the diners'
// remarks and the talk at the start of the meal. Made by the meal scripts through the food
// state, which owns it.
class cDinner {
public:
    // A line one character says: its id and the speech request's serial (0 none).
    struct TALK_T {
        uint32_t mCharacterId = 0;
        uint32_t mRequest = 0;
    };
    static constexpr uint8_t kTableTalkCount = 3;
    // Voice lines by diner: the table talk, the fixed line and the two dish-talk rows (each row
    // covers the five ids ending at its value).
    static const uint16_t kTableTalkLines[nDinner::kDinerCount];
    static const uint16_t kFixedLines[nDinner::kDinerCount];
    static const uint16_t kDishTalkLines[nDinner::kDinerCount][2];
    // The draw entries: opaque, translucent and shadow layers.
    static constexpr uint16_t kDrawPriority = 4215;
    static constexpr uint16_t kShadowDrawPriority = 4214;

    // The source draws the diners' order and the dish choices; the shared generators when null.
    explicit cDinner(const cSpecFood* food, std::unique_ptr<Vx::cRandom> source = nullptr);
    virtual ~cDinner();
    cDinner(const cDinner&) = delete;
    cDinner& operator=(const cDinner&) = delete;

    // Three diners in random order say their table-talk line; those whose speech is busy are
    // passed over.
    void startTableTalk();
    // The diner at the turn remarks on its current dish (row 0 or 1 of its lines), unless a
    // line is still being said; the turn then passes. Out of turn nothing happens. True when
    // the turn passed.
    bool talkAboutDish(uint8_t diner, uint8_t row);
    // Queues the diner's fixed line; false when its speech is busy or it is not at the table.
    bool requestFixedLine(uint8_t diner);
    // Changes the amount left in a diner's dish.
    void changeAmount(uint8_t diner, uint8_t dish, float delta);
    // The diner whose remark comes next.
    uint8_t getTurn() const;

    // Each frame, while the scene exists.
    void updatePlacement();
    // Adds the scene's three draw entries unless the game hides the scene.
    void addDrawEntries();
    static void drawCallback(void* object);

    Vx::cRandomTable<unsigned char> mOrder;
    TALK_T mLastTalk;
    std::unordered_set<uint16_t> mSpoken;
    TALK_T mTableTalks[kTableTalkCount];
    cTableware mTablewares[nDinner::kDinerCount];
    const cSpecFood* mpFood = nullptr;

private:
    // Whether the character still has the line queued or playing.
    static bool isTalking(const TALK_T& talk);

    std::unique_ptr<Vx::cRandom> mpSource;
    mutable platform::RecursiveMutex mMutex;
};
