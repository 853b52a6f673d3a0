/*
 * Checks the effect writer and the command-line tools around it by sending small JSON effects
 * through each form and back. The writer tests work in memory and compare records byte for byte,
 * so a field lost on the way shows up as a difference. The tool tests run yoha-eft as a child
 * process and judge it by exit status, output and the file it leaves. The last test joins the
 * whole path: JSON packed to a record file, the file packed into an archive, the archive loaded by
 * the file manager, and the effect spawned and stepped until its group is gone.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectFileHooks.h"
#include "effect/EFT_PARAM_T.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriter.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "framework/file/FileTestSupport.h"
#include "math/cAttachment.h"
#include "support/TempDir.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"
#include "YohaTestPaths.h"

namespace {

using yoha::test::FileFixture;
using yoha::test::TempDir;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The shell waits for the tool, so both logs are complete when they are read. Each call overwrites
// them, and one log directory can therefore serve many runs. The arguments go to the shell as
// given, so callers quote their paths. A tool that does not exit normally, for example one killed
// by a signal, gives -1, which matches no expected status.
Outcome run(const char* tool, const std::string& args, const TempDir& logs) {
    const std::string command = std::string("'") + tool + "' " + args + " >'" + (logs / "out").string() + "' 2>'" +
                                (logs / "err").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(logs / "out"), TempDir::read(logs / "err")};
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// Takes mSize bytes from the start of the record, so the fields of the derived kind are compared
// as well as the common ones. The string carries its length, so zero bytes inside a record do not
// cut the comparison short.
std::string recordBytes(const Vx::EFT_ELEMENT_T& record) {
    return std::string(reinterpret_cast<const char*>(&record), record.mSize);
}

bool readText(Vx::cEftResChain& chain, const std::string& text) {
    return chain.readBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Shared by three tests whose expected sizes, names and phases depend on these values. The
// lower-case "ring" is deliberate input: the tool lists that element as RING.
const char* const kHitJson = R"({
    "Group": [{"mScale":"1.5","mCameraF":"0x3"}],
    "Effects": [
        {"mEftKind":"PARTICLE","mDelay":"1","mFadeIn":"1","mLife":"2","mFadeOut":"1","mPrimNum":"9",
         "mGenLife":"2","mParticle.mLife":"1,1","mParticle.mFadeOut":"1,1","mTexBase":[{"mHash":"0x77","mMaskOffset":"-4,4"}],
         "mEmitter.mGeomType":"2","mEmitter.mGeometry.mCircle.mAxis":"1","mEmitter.mGeometry.mCircle.mRadius":"12",
         "mEmitter.mGeometry.mCircle.mDegAdd":"30","mEmitter.mGeometry.mCircle.mOval":"0.5"},
        {"mEftKind":"ring","mEftF":"0x90","mPos":"1,2,3","mFadeIn":"2","mLife":"0","mFadeOut":"2"},
        {"mEftKind":"ZANPLU","mBlend":"5","mFadeIn":"0","mLife":"3","mFadeOut":"0"}],
    "Textures": ["Texture/Fx/Spark.zktex", "Texture/Fx/Ring.zktex"]})";

TEST(EftWriter, BothFormsOfOneContentGiveTheSameRecords) {
    Vx::cEftResChain fromJson;
    ASSERT_TRUE(readText(fromJson, kHitJson));
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(yoha::tools::writeEftRecords(fromJson, image, &error)) << error;
    Vx::cEftResChain fromRecords;
    ASSERT_TRUE(fromRecords.readBytes(image.data(), image.size()));
    ASSERT_EQ(fromRecords.getRecords().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recordBytes(*fromRecords.getRecords()[i]), recordBytes(*fromJson.getRecords()[i])) << i;
    }
    EXPECT_EQ(fromRecords.getTextureNames(), fromJson.getTextureNames());
    EXPECT_EQ(fromRecords.getHeader()->mEffectNum, 3);
    EXPECT_EQ(fromRecords.getHeader()->mCameraF, 3u);
    // The three record sizes are the ones the list command prints. Each texture name takes one
    // byte more than its characters: 22 + 1 for Spark and 21 + 1 for Ring. The whole image is 1250
    // bytes.
    EXPECT_EQ(image.size(), 36u + 484u + 400u + 284u + 1u + 23u + 22u);

    // The JSON the writer makes reads back to the same records too.
    std::string text;
    // Starts from the records that were read back, not from the first chain, so the content has
    // gone from JSON to records to JSON by the time it is compared with the original.
    ASSERT_TRUE(yoha::tools::writeEftJson(fromRecords, text, &error)) << error;
    Vx::cEftResChain again;
    ASSERT_TRUE(readText(again, text)) << text;
    ASSERT_EQ(again.getRecords().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recordBytes(*again.getRecords()[i]), recordBytes(*fromJson.getRecords()[i])) << i;
    }
    EXPECT_EQ(again.getTextureNames(), fromJson.getTextureNames());

    // A chain that has read nothing has no header, and the writer must report that instead of
    // producing an image.
    Vx::cEftResChain empty;
    EXPECT_FALSE(yoha::tools::writeEftRecords(empty, image, &error));
    EXPECT_EQ(error, "the effect has no header");
}

TEST(EftWriter, EveryShineKeySurvivesBothForms) {
    const std::string json =
        R"({"Group":[{}],"Effects":[{"mEftKind":"SHINE","mFlag":"0x3","mAxis":"-2","mSegment":"40",)"
        R"("mWidth":"5,250.5","mOvalU":"0.5,2,3,40","mOvalV":"1.5,0.25,4,7","mRgbaI":"0x80FF0000,0xFF00FF00",)"
        R"("mRgbaO":"0x10203040,0x50607080","mRgbaCurve":"5","mRgbaPower":"1","mBlink":"3","mBlinkTime":"7",)"
        R"("mBlinkRate":"60","mDepthFadeDistance":"65535","mDepthFadeContrast":"33"}],"Textures":[]})";
    Vx::cEftResChain fromJson;
    ASSERT_TRUE(readText(fromJson, json));
    const auto& shine = static_cast<const Vx::EFT_SHINE_T&>(*fromJson.getRecords().at(0));
    // Comparing round trips alone would miss a value the reader gets wrong the same way each time,
    // so two extremes are checked against the source text: 65535 must not turn negative, and -2
    // must keep its sign.
    ASSERT_EQ(shine.mDepthFadeDistance, 65535);
    ASSERT_EQ(shine.mAxis, -2);
    std::vector<uint8_t> image;
    std::string text;
    std::string error;
    ASSERT_TRUE(yoha::tools::writeEftRecords(fromJson, image, &error)) << error;
    ASSERT_TRUE(yoha::tools::writeEftJson(fromJson, text, &error)) << error;
    Vx::cEftResChain fromRecords;
    Vx::cEftResChain again;
    ASSERT_TRUE(fromRecords.readBytes(image.data(), image.size()));
    ASSERT_TRUE(readText(again, text)) << text;
    EXPECT_EQ(recordBytes(*fromRecords.getRecords().at(0)), recordBytes(shine));
    EXPECT_EQ(recordBytes(*again.getRecords().at(0)), recordBytes(shine)) << text;
}

TEST(YohaEft, PacksListsAndRefuses) {
    TempDir dir;
    TempDir logs;
    dir.write("Hit.json", kHitJson);
    dir.write("Bad.json", R"({"Group":[],"Textures":[]})");
    // The explicit length keeps the final zero byte, which a plain C string would drop. Six bytes
    // are too few for the 36-byte header.
    dir.write("Cut.eft", std::string("eft$\x01\x00", 6));

    Outcome packed = run(YOHA_EFT_PATH, "pack " + quoted(dir / "Hit.json") + " " + quoted(dir / "Hit.eft"), logs);
    EXPECT_EQ(packed.status, 0) << packed.err;
    const std::string image = TempDir::read(dir / "Hit.eft");
    EXPECT_EQ(image.substr(0, 5), std::string("eft$\x03", 5));

    Outcome listed = run(YOHA_EFT_PATH, "list " + quoted(dir / "Hit.eft"), logs);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "0\tPARTICLE\t484\n1\tRING\t400\n2\tZANPLU\t284\nTexture/Fx/Spark.zktex\nTexture/Fx/Ring.zktex\n");
    // The JSON form lists the same.
    EXPECT_EQ(run(YOHA_EFT_PATH, "list " + quoted(dir / "Hit.json"), logs).out, listed.out);

    struct Failure {
        std::string args;
        int status;
        const char* err;
    };
    // Status 1 is for input that cannot be read or is refused, and status 2 for a wrong command
    // line. Only a part of the message is matched.
    const Failure failures[] = {
        {"pack " + quoted(dir / "Bad.json") + " " + quoted(dir / "Bad.eft"), 1, "refused: \"Group\" holds an empty array"},
        {"list " + quoted(dir / "Cut.eft"), 1, "refused: header size 36 outside"},
        {"list " + quoted(dir / "Missing.eft"), 1, "cannot read the file"},
        {"list", 2, "usage:"},
        {"pack " + quoted(dir / "Hit.json"), 2, "usage:"},
        {"frobnicate", 2, "unknown command"},
    };
    for (const Failure& f : failures) {
        const Outcome outcome = run(YOHA_EFT_PATH, f.args, logs);
        EXPECT_EQ(outcome.status, f.status) << f.args;
        EXPECT_NE(outcome.err.find(f.err), std::string::npos) << f.args << "\n" << outcome.err;
    }
    // A refused pack must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "Bad.eft"));
}

// A JSON effect packed by yoha-eft, put in an archive by yoha-arc and read through the file
// manager spawns a group whose elements run their phases and end; the group then leaves.
class EftFromArchive : public FileFixture {};

TEST_F(EftFromArchive, SpawnsPlaysAndEnds) {
    TempDir logs;
    TempDir source;
    source.write("Hit.json", kHitJson);
    // The archive is built from the pack directory, so the Effect folder below it becomes part of
    // the name the chain reads later, Effect/Hit.eft.
    std::filesystem::create_directories(source / "pack/Effect");
    ASSERT_EQ(run(YOHA_EFT_PATH, "pack " + quoted(source / "Hit.json") + " " + quoted(source / "pack/Effect/Hit.eft"),
                  logs)
                  .status,
              0)
        << TempDir::read(logs / "err");
    ASSERT_EQ(run(YOHA_ARC_PATH, "pack " + quoted(source / "pack") + " " + quoted(mDir / "dataWin/Effect.arc"), logs)
                  .status,
              0)
        << TempDir::read(logs / "err");
    mFile->read("Effect.arc", sync());
    // The archive has to be loaded before the chain asks for a file inside it.
    mFile->waitIdle();

    const bool toolMode = Vx::gAppSetup.mbToolMode;
    // The flag is global, so its old value is put back after the inner block, once the managers
    // made there have been destroyed.
    Vx::gAppSetup.mbToolMode = true;
    {
        Vx::sTask tasks(1);
        Vx::sEffect effect;
        Vx::installEffectFileHooks(effect);
        Vx::cEftResChain chain;
        ASSERT_TRUE(chain.read("Effect/Hit.eft")) << chain.getLastError();
        ASSERT_EQ(chain.getRecords().size(), 3u);
        EXPECT_EQ(chain.getTextureNames().size(), 2u);

        const Vx::cEftGroup* group = effect.spawn(&chain, Vx::cAttachmentRot(Vx::Vec3(0, 0, 0), Vx::Vec3()));
        ASSERT_NE(group, nullptr);
        // The group goes away during the loop, so it is looked up by id from here on and not
        // through the pointer.
        const uint32_t id = group->mId;
        const std::vector<Vx::tEftBase*> spawned = group->getElements();
        const std::vector<const Vx::tEftBase*> elements(spawned.begin(), spawned.end());
        ASSERT_EQ(elements.size(), 3u);
        std::vector<std::vector<int>> phases(3);
        int frames = 0;
        while (effect.findGroup(id) && frames < 30) {
            effect.updateGroups();
            // The update just above may have removed the group, so it is looked up again before
            // its elements are read.
            if (!effect.findGroup(id)) break;
            const std::vector<Vx::tEftBase*> live = effect.findGroup(id)->getElements();
            for (size_t i = 0; i < 3; ++i) {
                // An element leaves the group when it is deleted, so a saved pointer is followed
                // only while the group still lists it.
                if (std::find(live.begin(), live.end(), elements[i]) != live.end()) {
                    phases[i].push_back(elements[i]->getPhase());
                }
            }
            tasks.updateFrame();
            ++frames;
        }
        EXPECT_EQ(effect.findGroup(id), nullptr);
        // Falling short of the limit shows that the group ended by itself and the loop did not
        // just run out.
        EXPECT_LT(frames, 30);
        // Each element went through its phases to the end (recorded before each frame's run).
        for (const std::vector<int>& p : phases) {
            ASSERT_FALSE(p.empty());
            EXPECT_EQ(p.front(), 0);
            EXPECT_EQ(p.back(), 4);
            EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        }
        // Sorted phases may still skip some, so two are asked for by name: phase 2 from the
        // particle element, with mLife 2, and phase 3 from the ring, with mLife 0 and mFadeOut 2.
        EXPECT_NE(std::find(phases[0].begin(), phases[0].end(), 2), phases[0].end());
        EXPECT_NE(std::find(phases[1].begin(), phases[1].end(), 3), phases[1].end());
        EXPECT_TRUE(tasks.getList(0).empty());
    }
    Vx::gAppSetup.mbToolMode = toolMode;
}

}  // namespace
