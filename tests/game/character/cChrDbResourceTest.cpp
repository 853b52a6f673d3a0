/*
 * Checks how a character's JSON record is turned into its resource lists and its model data. A
 * fixture helper writes a description to disk and builds a database from that file, so each check
 * covers the whole path from text to parsed members. One test follows a common resource and a
 * colour resource through flags, macros and animation sorting. The other runs a table of model
 * descriptions, each paired with a function holding its expected values.
 */
#include "character/cChrDbResource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CharacterTestSupport.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "file/cPath.h"
#include "framework/file/FileTestSupport.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

namespace T = yoha::tools;

class ChrDbRecordTest : public FileFixture {
protected:
    // The file has to exist before the database is built from it, and the log mark falls between
    // the two, so messages since the mark come from the load alone. Each call overwrites the same
    // path, which is also why the expected script paths contain Enemy/Rec.
    std::unique_ptr<cChrDatabase> read(const T::CharacterFileDesc& desc) {
        writeData("Character/Enemy/Rec.json", T::writeCharacterFile(desc));
        mark();
        return std::make_unique<cChrDatabase>("Rec", Vx::cPath("Character/Enemy/Rec.json"));
    }
};

TEST_F(ChrDbRecordTest, ResourcePathsMacrosAndAnimations) {
    T::CharacterFileDesc desc;
    // The first entry becomes the common resource; those after it are colour resources counted
    // from 0, so the second entry is colour 0 and colour 1 is null.
    desc.mResources = {
        {{{"Flag", "UnreleaseArchiveNS,Keep"},
          {"ArchivePath", "Chr/A.arc,Chr/B.arc"},
          {"mLoadSound", "RecVoice"},
          {"RelativeColor", "1,010,300"}},
         {"Chr/Model.zkmdl", "Chr/Anm_Walk.zkanm", "Chr/Anm_Facial_Warai_Talk.zkanm", "~SCRIPT",
          "Chr/Anm_Camera_Intro.zkanm", "Chr/Anm_Sit_Loop.zkanm", "Anm_Run.zkanm", "Chr/Anm_Jump.ZKANM",
          "Chr/Anm_Facial_Smile.zkanm", "~SHOT_DATA", "Chr/Anm_Camera_Sit.zkanm", "Chr/Anm_Facial_Base"}},
        {{}, {"Chr/Anm_Facial_Sit_Ikari.zkanm"}},
    };
    const auto record = read(desc);
    const cChrDbResource& common = *record->mResource;
    // The unknown word "Keep" adds no bit and does not spoil the known flag beside it.
    EXPECT_EQ(common.mFlag, cChrDbResource::FLAG_UNRELEASE_ARCHIVE_NS);
    EXPECT_EQ(common.mArchivePaths, (std::vector<std::string>{"Chr/A.arc", "Chr/B.arc"}));
    EXPECT_EQ(common.mLoadSound, "RecVoice");
    EXPECT_EQ(common.mLoadSoundHash, Vx::hashString("RecVoice"));
    // "010" gives 10, not octal 8, and 300 - 256 leaves 44.
    EXPECT_EQ(common.mRelativeColors, (std::vector<uint8_t>{1, 10, 44})) << "decimal, cut to 8 bits";

    // Macros: their positions and the kind's script paths in their place.
    ASSERT_EQ(common.mPaths.size(), 12u);
    EXPECT_EQ(common.mMacroPositions[0], 3);
    EXPECT_EQ(common.mPaths[3], "Script/chr/Enemy/Rec/Rec.vxs");
    EXPECT_EQ(common.mMacroPositions[4], 9);
    EXPECT_EQ(common.mPaths[9], "Script/chr/Enemy/Rec/Rec.shot");
    // Absent macros need -1 because 0 is a valid position in the path list.
    for (int macro : {1, 2, 3}) EXPECT_EQ(common.mMacroPositions[macro], -1) << macro;

    // Animations by position; camera animations, paths without "/", other extensions and
    // names without one are only stored.
    ASSERT_EQ(common.mAnimations.size(), 2u);
    // The index counts in the full path list, not among animations: Anm_Sit_Loop is the second
    // animation kept but has index 5.
    EXPECT_EQ(common.mAnimations[0].mPathIndex, 1);
    EXPECT_EQ(common.mAnimations[0].mNameHash, Vx::hashString("Anm_Walk"));
    EXPECT_EQ(common.mAnimations[1].mPathIndex, 5);
    ASSERT_EQ(common.mFacialAnimations.size(), 2u);
    EXPECT_EQ(common.mFacialAnimations[0].mPathIndex, 2);
    EXPECT_EQ(common.mFacialAnimations[0].mNameHash, Vx::hashString("Anm_Facial_Warai_Talk"));
    EXPECT_EQ(common.mFacialAnimations[0].mTalk, 1);
    EXPECT_EQ(common.mFacialAnimations[0].mExpression, 2);
    EXPECT_EQ(common.mFacialAnimations[1].mTalk, 0);
    EXPECT_EQ(common.mFacialAnimations[1].mExpression, cChrDbResource::kNoExpression);

    // "Sit" anywhere in the name, in any resource and in camera animations too.
    const cChrDbResource& color = *record->getColorResource(0);
    ASSERT_EQ(color.mFacialAnimations.size(), 1u);
    EXPECT_EQ(color.mFacialAnimations[0].mExpression, 6) << "Ikari";
    // This set belongs to the whole record, so it joins names from both resources.
    EXPECT_EQ(record->mSitAnimations,
              (std::unordered_set<uint32_t>{Vx::hashString("Anm_Sit_Loop"), Vx::hashString("Anm_Camera_Sit"),
                                            Vx::hashString("Anm_Facial_Sit_Ikari")}));
    EXPECT_EQ(record->getColorResource(1), nullptr);
}

TEST_F(ChrDbRecordTest, ModelRecord) {
    struct Case {
        const char* what;
        T::CharacterModelDesc model;
        // A plain function pointer accepts only lambdas without captures, so every expected value
        // is written inside its lambda. A failed ASSERT there leaves just that lambda, and the
        // loop goes on to the next case.
        void (*check)(const cChrDbModel&);
    };
    T::CharacterModelDesc full;
    full.mMeshVisibleBody = {{"Body", "1,3"}, {"Arm", "2,-1,5"}, {"Leg", "33,0x2"}};
    full.mEyes = {{{"mName", "L_Eye"}, {"mOffset", "1,2,3"}}, {{"mName", "R_Eye"}}};
    full.mMouth = {{"mName", "Jaw"}, {"mOffset", "0,1,0"}};
    full.mLookat = {
        {"mName", "Neck"}, {"EyeAxis", "Z-"}, {"mNeckLimitAngle", "90"}, {"mEyeLimitUv", "-0.5,-0.25,0.5"}};
    full.mAutoIdlingJoint = "Tail,,Ear";
    full.mFootWear = {{{"Material", "Geta"}, {"mHeight", "2.5"}, {"MeshName", "Foot_L,Foot_R"}},
                      {{"Material", "Stilts"}},
                      {{"mHeight", "1"}}};
    full.mFootWearBare = "0x101";
    T::CharacterModelDesc unknownAxis;
    unknownAxis.mLookat = {{"mName", "Neck"}, {"EyeAxis", "V"}, {"mEyeLimitUv", "0.25"}};

    const Case cases[] = {
        {"every member", full,
         [](const cChrDbModel& m) {
             ASSERT_EQ(m.mVisibleMeshes.size(), 3u);
             EXPECT_EQ(m.mVisibleMeshes[0].mName, "Arm") << "members in byte order";
             EXPECT_EQ(m.mVisibleMeshes[0].mBodies, 0xFFFFFFFFu) << "a negative item sets every bit";
             EXPECT_EQ(m.mVisibleMeshes[1].mBodies, (1u << 1) | (1u << 3));
             // Bit numbers wrap at 32, so 33 - 32 = 1, and "0x2" is read as hexadecimal; together
             // they give mask 6.
             EXPECT_EQ(m.mVisibleMeshes[2].mBodies, (1u << 1) | (1u << 2)) << "33 is bit 1";
             ASSERT_EQ(m.mEyes.size(), 2u);
             EXPECT_EQ(m.mEyes[0].mOffset.z, 3.0f);
             EXPECT_EQ(m.mEyes[1].mName, "R_Eye");
             EXPECT_EQ(m.mMouth.mName, "Jaw");
             EXPECT_EQ(m.mMouth.mOffset.y, 1.0f);
             EXPECT_EQ(m.mLookat.mEyeAxis, 6);
             // The file holds degrees and the model radians: 90 becomes pi / 2.
             EXPECT_FLOAT_EQ(m.mLookat.mNeckLimitAngle, 1.5707963f);
             EXPECT_EQ(m.mLookat.mEyeLimitUv.mMin.x, -0.5f);
             EXPECT_EQ(m.mLookat.mEyeLimitUv.mMin.y, -0.25f);
             EXPECT_EQ(m.mLookat.mEyeLimitUv.mMax.x, 0.5f);
             EXPECT_EQ(m.mLookat.mEyeLimitUv.mMax.y, 0.5f) << "the last number repeats";
             // The empty item between the two commas is dropped.
             EXPECT_EQ(m.mIdleJoints, (std::vector<std::string>{"Tail", "Ear"}));
             ASSERT_EQ(m.mFootWears.size(), 3u);
             EXPECT_EQ(m.mFootWears[0].mMaterial, 2);
             EXPECT_EQ(m.mFootWears[0].mHeight, 2.5f);
             EXPECT_EQ(m.mFootWears[0].mMeshNames, (std::vector<std::string>{"Foot_L", "Foot_R"}));
             // A material that is named but not recognised stays distinct from one left out, which
             // gives 0.
             EXPECT_EQ(m.mFootWears[1].mMaterial, cChrDbModel::kNone) << "unknown material";
             EXPECT_EQ(m.mFootWears[2].mMaterial, 0) << "no material";
             // 0x101 is 257, and its low byte is 1.
             EXPECT_EQ(m.mFootWearBare, 1) << "cut to 8 bits";
         }},
        {"an unknown eye axis and the default neck limit", unknownAxis,
         [](const cChrDbModel& m) {
             EXPECT_EQ(m.mLookat.mEyeAxis, cChrDbModel::kNone);
             // The default is 60 degrees, pi / 3 in radians.
             EXPECT_FLOAT_EQ(m.mLookat.mNeckLimitAngle, 1.0471976f);
             // A single number fills the limits from minimum x through maximum y, so both corners
             // coincide.
             EXPECT_EQ(m.mLookat.mEyeLimitUv.mMin.x, 0.25f);
             EXPECT_EQ(m.mLookat.mEyeLimitUv.mMax.y, 0.25f);
         }},
        {"an empty model",
         {},
         [](const cChrDbModel& m) {
             EXPECT_TRUE(m.mVisibleMeshes.empty());
             EXPECT_EQ(m.mLookat.mName, "");
             EXPECT_EQ(m.mLookat.mEyeLimitUv.mMin.x, -1.0f);
             EXPECT_EQ(m.mLookat.mEyeLimitUv.mMax.y, 1.0f);
             EXPECT_EQ(m.mFootWearBare, cChrDbModel::kNone);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        T::CharacterFileDesc desc;
        desc.mModel = c.model;
        // The temporary record lasts until the end of this statement, so the model reference stays
        // valid throughout the check.
        c.check(*read(desc)->mModel);
    }
}

}  // namespace
}  // namespace yoha::test
