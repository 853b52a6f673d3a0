// The posable doll: its model by variant, cloth and outfit by variant, equipment on joints,
// the face's blinks, the refresh and fade back, and the ribbon it owns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CharacterWorld.h"
#include "character/CharacterFileWriter.h"
#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tChrDoll.h"
#include "heroine/cYoruneHunt_BodyTexture.h"
#include "heroine/cloth/tRizavodi.h"
#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"
#include "model/CharacterPreset.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

constexpr const char* kYoruneFolder = "Model/Character/PC/Yorune/";
// SetUp loads the face under this path and also lists it in the heroine's common resource; the two
// must agree for a doll to find its face.
constexpr const char* kFacePath = "Model/Character/PC/Yorune/Common/Anm_Facial_Base.zkanm";
constexpr const char* kKatanaPath = "Model/Object/Weapon/Katana_1H/Katana_1H.zkmdl";
constexpr const char* kStaffPath = "Model/Object/Weapon/Bou_2H/Bou_2H.zkmdl";

// The heroine's record with a common resource holding the base face and four colour
// resources; her model (the preset character) for variants 0 to 3 except 3, and two weapon
// models. The game state's heroine carries the weapons the test equips.
class ChrDollTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        // The same model bytes serve the three variants and both weapons, so tests tell the models
        // apart by path.
        const std::vector<uint8_t> model = tools::writeModel(tools::characterModel());
        // Variant 03 gets no file, which provides the case of a doll whose model is not loaded.
        for (const char* variant : {"00", "01", "02"})
            load(std::string(kYoruneFolder) + variant + "/Yorune" + variant + ".zkmdl", model);
        load(kKatanaPath, model);
        load(kStaffPath, model);
        for (const auto& [name, animation] : tools::characterAnimations()) {
            if (name == tools::kPresetFacial) load(kFacePath, tools::writeAnimation(animation));
        }
        // Pending reads finish here, before the record is built and dolls begin to look for their
        // models.
        mFile->waitIdle();

        tools::CharacterFileDesc desc;
        desc.mMain = {{"mHeight", "160"}};
        desc.mResources = {{{{"ArchivePath", "Character/Yorune/Common.arc"}}, {kFacePath}}};
        // Four colours cover variants 0 to 3, so variant 3 has its resource and lacks only the
        // model.
        for (int colour = 0; colour < 4; ++colour)
            desc.mResources.push_back({{{"ArchivePath", "Character/Yorune/Color.arc"}}, {}});
        writeData("Character/PC/Yorune.json", tools::writeCharacterFile(desc));
        mCharacters->setupDatabase();
        mHeroine = mCharacters->findDatabase(Vx::hashString("Yorune"));
        ASSERT_NE(mHeroine, nullptr);
        mSpec = std::make_unique<sSpec>();
    }
    void TearDown() override {
        // The fixture keeps plain pointers and deletes no doll itself. The ribbon test has already
        // killed its doll, so kill has to accept a second call.
        for (tChrDoll* doll : mDolls) doll->kill();
        mSpec.reset();
        CharacterWorld::TearDown();
    }

    void load(const std::string& path, const std::vector<uint8_t>& bytes) {
        // The string is built from the byte range, not from a C string, so zero bytes inside a
        // model are kept. The file must be written before it can be read.
        writeData(path, std::string(bytes.begin(), bytes.end()));
        mFile->read(path, sync());
    }

    // A doll in task list 2, set up as the heroine in the variant.
    tChrDoll& doll(uint8_t variant) {
        auto* made = new tChrDoll();
        // The doll joins list 2 before setup, and the cloth that setup creates is expected in list
        // 3, the one after it.
        EXPECT_TRUE(mTasks->add(made, 2));
        mDolls.push_back(made);
        made->setup(mHeroine, variant);
        return *made;
    }

    // A weapon of the model kind equipped in the heroine's slot.
    void equip(uint8_t slot, const char* code, const char* kind, const char* path) {
        cSpecDb& db = *mSpec->getDb();
        auto entry = std::make_unique<cWeaponDatabase>(code, 0);
        // Name and hash must describe the same kind, because the offset on the joint is looked up
        // by the hash of the kind.
        entry->mAssetName = kind;
        entry->mAssetHash = Vx::hashString(kind);
        entry->mModelPath = path;
        // The database takes over the entry, and the item is inserted before it is equipped; the
        // pointer used for the slot is the one insertItem returns.
        cDbItem* item = db.insertItem(cDbItem::create(db.registDatabase(std::move(entry)), 0));
        mSpec->getCharacter(0)->equipItem(slot, item, false);
    }

    // Calls both phases on this doll alone instead of running the task lists, so the ribbon test
    // has to update its cloth with calls of its own.
    static void frame(tChrDoll& doll) {
        doll.setFrameDelta(1.0f);
        doll.updateA();
        doll.updateB();
    }

    const cChrDatabase* mHeroine = nullptr;
    std::unique_ptr<sSpec> mSpec;
    std::vector<tChrDoll*> mDolls;
};

TEST_F(ChrDollTest, TheVariantChoosesModelClothAndOutfit) {
    // Variant 0 has everything, 1 only the model, 2 the model and cloth without the body texture,
    // and 3 nothing.
    const struct {
        uint8_t mVariant;
        bool mModel, mCloth, mBody;
    } cases[] = {
        {0, true, true, true}, {1, true, false, false}, {2, true, true, false}, {3, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mVariant));
        tChrDoll& d = doll(c.mVariant);
        ASSERT_EQ(d.getModel() != nullptr, c.mModel);
        if (c.mModel) {
            // The number is padded to two digits in both places: variant 2 gives the folder 02 and
            // the file Yorune02.zkmdl.
            EXPECT_EQ(d.getModel()->mpEntry->getPath().getFullPath(),
                      Vx::formatString("%s%02d/Yorune%02d.zkmdl", kYoruneFolder, c.mVariant, c.mVariant));
        }
        EXPECT_EQ(d.getCloth() != nullptr, c.mCloth);
        EXPECT_EQ(d.getBodyTexture() != nullptr, c.mBody);
        EXPECT_EQ(d.isShown(), c.mModel) << "a doll whose model is not loaded stays empty";
        if (d.getCloth()) {
            EXPECT_EQ(d.getCloth()->mFlag, 6);
            EXPECT_EQ(d.getCloth()->mPoints.size(), 11u);
            EXPECT_EQ(d.getCloth()->getList(), 3) << "the list after the doll's";
        }
    }
    // Another kind never has the cloth.
    tChrDoll& other = *new tChrDoll();
    mDolls.push_back(&other);
    mTasks->add(&other, 2);
    other.setup(mCharacters->findDatabase(Vx::hashString("Villager")), 0);
    EXPECT_EQ(other.getCloth(), nullptr);
}

TEST_F(ChrDollTest, WeaponsHangOnTheirJointsWithTheKindsOffset) {
    equip(1, "Katana_1H_A", "Katana_1H", kKatanaPath);
    equip(0, "Bou_2H_A", "Bou_2H", kStaffPath);
    tChrDoll& d = doll(1);
    // A position off the origin and a quarter turn make sure that the doll's own matrix shows in
    // the result.
    d.mPosition = Vec3(100.0f, 0.0f, -50.0f);
    d.mAngles = Vec3(0.0f, 90.0f, 0.0f);
    frame(d);
    ASSERT_EQ(d.getWeapons().size(), 2u);
    for (const tChrDoll::WEAPON_T& weapon : d.getWeapons()) {
        // A weapon without a joint matrix is measured from the identity, that is, from the doll's
        // own origin.
        const Vx::Matrix joint =
            weapon.mAttachment.getJointMatrix() ? *weapon.mAttachment.getJointMatrix() : Vx::Matrix();
        // The joint is in the doll's space, so it is applied first and the doll's matrix after it.
        const Vx::Matrix world = Vx::Matrix::multiply(joint, d.mMatrix);
        const Vx::Matrix& drawn = weapon.mModel->mMatrix;
        EXPECT_FLOAT_EQ(weapon.mScale, 0.8f);
        // The length of row 0 is the scale along x: the weapon is drawn at 0.8 of its joint's
        // scale.
        EXPECT_NEAR(Vx::Vec3::length(Vx::Vec3(drawn.r0.x, drawn.r0.y, drawn.r0.z)),
                    0.8f * Vx::Vec3::length(Vx::Vec3(world.r0.x, world.r0.y, world.r0.z)), 1e-4f);
        const Vec3 along(world.r0.x, world.r0.y, world.r0.z);
        const Vec3 root(world.r3.x, world.r3.y, world.r3.z);
        const Vec3 at(drawn.r3.x, drawn.r3.y, drawn.r3.z);
        if (weapon.mModel->mpEntry->getPath().getFullPath() == kKatanaPath) {
            // 13 units along the joint's x axis.
            const Vec3 expected = root + along * 13.0f;
            EXPECT_NEAR(at.x, expected.x, 1e-3f);
            EXPECT_NEAR(at.y, expected.y, 1e-3f);
            EXPECT_NEAR(at.z, expected.z, 1e-3f);
            // This compares addresses: the attachment points at the model's live joint matrix, so
            // the weapon follows the pose without a new lookup.
            EXPECT_EQ(weapon.mAttachment.getJointMatrix(),
                      reinterpret_cast<const Vx::Matrix*>(
                          &d.getModel()->getJoint(d.getModel()->findJointIndex("R_Weapon")).world));
        } else {
            EXPECT_NEAR(at.x, root.x, 1e-3f) << "another kind sits on the joint";
            EXPECT_NEAR(at.z, root.z, 1e-3f);
        }
    }
    EXPECT_EQ(tChrDoll::getItemOffset(Vx::hashString("Takebouki_2H")), Vec3(25.0f, 0.0f, 0.0f));
}

TEST_F(ChrDollTest, TheFirstBlinkRestsOnTheLastFrameAndLaterOnesComeEveryThirtyToTwoForty) {
    tChrDoll& d = doll(1);
    ASSERT_EQ(d.getModel()->getPartsAnimationCount(), 1u);
    Vx::cAnimation& face = d.getModel()->getPartsAnimation(0)->getCurrent();
    ASSERT_TRUE(face.hasAnimation());
    // The first blink is placed just short of its end, so a new doll shows a resting face; a face
    // of 100 frames would stand at 99.999.
    EXPECT_NEAR(face.mFrame, 0.99999f * face.getLength(), 1e-4f);
    EXPECT_GE(d.mBlinkTimer, 30.0f);
    EXPECT_LE(d.mBlinkTimer, 240.0f);
    // Frames until the next blink, a few times over: each gap 30 to 240 frames.
    for (int blink = 0; blink < 4; ++blink) {
        int frames = 0;
        float before = d.mBlinkTimer;
        // The timer falls from frame to frame and jumps up when a blink draws a new one, which
        // ends the loop. The limit of 300 stops the test if no blink comes.
        do {
            before = d.mBlinkTimer;
            frame(d);
            ++frames;
        } while (d.mBlinkTimer <= before && frames < 300);
        EXPECT_GE(frames, 30);
        // The count includes the frame in which the new timer appears, hence one more than the
        // longest timer of 240.
        EXPECT_LE(frames, 241);
        EXPECT_LT(face.mFrame, 2.0f) << "a later blink replays the face from its start";
    }
}

TEST_F(ChrDollTest, ARefreshHidesTheDollAndFadesItBackOverFifteenFrames) {
    tChrDoll& d = doll(2);
    frame(d);
    // A copy, not a reference, so that it keeps the old place while the doll moves on.
    const Vx::Matrix before = d.getModel()->mMatrix;
    d.mbRefreshPending = true;
    d.mPosition = Vec3(300.0f, 0.0f, 0.0f);
    // The new position is set but must not reach the model yet: a doll waiting for its refresh
    // stays where it was, hidden.
    d.updateA();
    EXPECT_EQ(d.getModel()->mMatrix.r3.x, before.r3.x) << "updateA skips the doll";
    EXPECT_FALSE(d.isShown());
    EXPECT_FALSE(d.getCloth()->isVisible()) << "its cloth asks the doll";
    d.draw();
    EXPECT_EQ(mRenderer->getDrawList(2).getCount(), 0u);

    // The file system is idle: updateB rebuilds the equipment and the fade starts.
    d.updateB();
    EXPECT_FALSE(d.mbRefreshPending);
    EXPECT_FLOAT_EQ(d.getModel()->mMatrix.r3.x, 300.0f);
    float last = d.mAlpha.mCurrent;
    // A linear fade over 15 frames rises by about 0.067 a frame, so the limit of 0.1 leaves room
    // for one step but not two.
    EXPECT_LT(last, 0.1f);
    for (int i = 0; i < 16; ++i) {
        frame(d);
        // Equality is allowed because the loop runs 16 frames, one more than the fade, and the
        // value then stays at 1.
        EXPECT_GE(d.mAlpha.mCurrent, last);
        last = d.mAlpha.mCurrent;
    }
    EXPECT_FLOAT_EQ(d.mAlpha.mCurrent, 1.0f);
    EXPECT_EQ(d.getColor().a(), 255);
    d.draw();
    EXPECT_EQ(mRenderer->getDrawList(2).getCount(), 1u);
    EXPECT_EQ(mRenderer->getDrawList(3).getCount(), 1u);
    // The key holds the priority in multiples of kCapacity, so the integer division drops the
    // lower part and leaves the priority.
    EXPECT_EQ(mRenderer->getDrawList(3).getEntry(0).mKey / Vx::cDrawList::kCapacity,
              tChrDoll::kDefaultPriority);
}

TEST_F(ChrDollTest, TheDollsRibbonFollowsItsMaskAndNeverFadesNearAHead) {
    tChrDoll& d = doll(0);
    tRizavodi& cloth = *d.getCloth();
    // The mask is set after setup, when the ribbon already exists, so the doll has to pass it on.
    d.setCameraMask(0x4);
    EXPECT_EQ(cloth.mCameraMask, 0x4u);
    EXPECT_EQ(cloth.mSkipOwnTeam, 0u);
    frame(d);
    cloth.start();
    cloth.setFrameDelta(1.0f);
    cloth.updateA();
    cloth.buildBand();
    ASSERT_EQ(cloth.mVertexCount, 258u);
    // Every pair but the two free ends' carries the doll's opaque white.
    for (uint32_t i = 2; i + 2 < cloth.mVertexCount; ++i) {
        EXPECT_EQ(cloth.mVertices[i].mColor >> 24, 0xFFu) << i;
    }
    // Killing the doll kills its ribbon.
    d.kill();
    EXPECT_EQ(d.getCloth(), nullptr);
    // The doll has let go of the ribbon, but its state can still be read through the reference:
    // kill marks the task instead of deleting it at once.
    EXPECT_GE(cloth.getState(), 2);
}

}  // namespace
}  // namespace yoha::test
