#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FarmingFixture.h"
#include "character/tYoruneFarm.h"
#include "file/GameReadCallbacks.h"
#include "game/file/GameTableSupport.h"
#include "game/sound/PlayedSounds.h"
#include "game/stage/StageTestSupport.h"
#include "items/cItemMainFood.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "model/CharacterPreset.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "stage/sBg.h"
#include "stage/tBgHomeOut.h"

namespace yoha::test {

// An effect receiver of one type that records the hits of its own kind.
class HitReceiver : public iEffectReceiver {
public:
    explicit HitReceiver(uint32_t type) : mType(type) {}
    uint32_t getTypeId() const override { return mType; }
    float getKindFactor(uint32_t kind) const override { return kind == mType ? 1.0f : 0.0f; }
    Vx::Vec2 getSize() const override { return {1000.0f, 1000.0f}; }

    uint32_t mType;
};

// The farming world with the real soilwork steps: the village outdoor stage on show with its
// paddy (identity matrix, 1000 x 1000), the farming heroine standing at its centre as the
// player (tilling, normal state), a ground and a water receiver, pool 0 sounds up to 979, the
// soilwork and name texts (each text is "key ~Character~" or its key), stone and grain items,
// and growth codes of tilling that each feed their own quality.
class SoilworkFixture : public FarmingFixture {
protected:
    static constexpr uint32_t kGround = 0x915D3A9Du;
    static constexpr uint32_t kWater = 0x25776C63u;

    void editTables() override {
        mItemTables.at(0).addRow({{"Code", "Sekizai"}, {"SubCategory", "Material"}});
        tools::cCsvTableWriter food(itemHeader({"Life"}));
        for (const char* code : {"Grain_Genmai", "Grain_Buzukimai", "Grain_Hakumai", "Process_Nuka"})
            food.addRow({{"Code", code}, {"Life", "0"}});
        mItemTables.emplace(1, std::move(food));
        // Yield, taste and appearance come from "Taokoshi_Plow_Enough" (FarmingFixture).
        mGrow.addCells({"Taokoshi_Plow_Shortage", "0", "0", "100", "0", "0", "0"});
        mGrow.addCells({"Taokoshi_Stone_Erase", "0", "0", "0", "100", "0", "0"});
        mGrow.addCells({"Taokoshi_Manuring_On", "0", "0", "0", "0", "0", "100"});
        mGrow.addCells({"Taokoshi_Manuring_Off", "0", "0", "0", "0", "0", "10"});
    }
    // One growth row per code of `codes`, its six percentages given by `row(i)`.
    template <class Codes, class Row>
    void addGrowRows(const Codes& codes, Row row) {
        for (size_t i = 0; i < codes.size(); ++i) {
            std::vector<std::string> cells = {codes[i]};
            for (double value : row(i)) cells.push_back(std::to_string(static_cast<int>(value)));
            mGrow.addCells(cells);
        }
    }
    void beforeSetUp() override {
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        std::vector<std::vector<std::string>> soilwork;
        for (const char* key : {"Limit_Warning_Taokoshi", "Limit_Warning_Senbetsu", "Limit_Warning_Yoha",
                                "Limit_Warning_Seimai", "Limit_Timeup"})
            soilwork.push_back({key, std::string(key) + " ~Character~", std::string(key) + " ~Character~"});
        for (const char* key :
             {"BeginNotice_Inasaku", "BeginNotice_Yoha", "BeginNotice_Syukaku", "Taokoshi_Yorune_25",
              "Taokoshi_Yorune_50", "Taokoshi_Yorune_75", "Taokoshi_Yorune_95"})
            soilwork.push_back({key, key, key});
        const std::vector<std::string> header = {"Key", "Japanese", "English"};
        resident("Text/Tanbo/Soilwork.csvtxt", csvTable(header, soilwork));
        std::vector<std::vector<std::string>> names;
        for (const char* name : {"Yohamon", "Dorad", "Duvad", "Dudavi", "Dud", "Diveriv", "Zuro"})
            names.push_back({name, name, name});
        resident("Text/CharacterName.csvtxt", csvTable(header, names));
    }
    void SetUp() override {
        FarmingFixture::SetUp();
        mBg = std::make_unique<sBg>();
        mStage = std::make_unique<tBgHomeOut>(*mHomeDatabase);
        mBg->addTask(mStage.get());
        mEffect = std::make_unique<sEffect>();
        mEffect->addReceiver(&mGroundReceiver);
        mEffect->addReceiver(&mWaterReceiver);
        mSounds = std::make_unique<PlayedSounds>(979);
        // The fixture's plain player steps aside for the heroine.
        mPlayer.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
        mHeroine.mPlayerMode = 1;
        mHeroine.mAct = 1;
        mHeroine.mPaddy = paddy();
        mCharacters->getTeam(0).add(&mHeroine);
        setDate(2, 0, 0, 12.0f);
    }
    void TearDown() override {
        mSounds.reset();
        mEffect.reset();
        if (mBg) mBg->killTasks();
        mStage.reset();
        mBg.reset();
        FarmingFixture::TearDown();
    }

    tTanbo* paddy() { return mStage->getTanbo(); }
    cSpecTanboSoil& soil() { return *tanbo().getSoil(); }
    cSpecTanboResult& result() { return *tanbo().getResult(); }
    std::vector<uint16_t> played() const { return mSounds->played(); }

    // A learned soilwork skill, active unless told otherwise.
    cSkillSoilwork* learnSkill(const std::string& code, std::vector<float> floats = {}, bool active = true) {
        auto entry = std::make_unique<cSkillSoilworkDatabase>(code, mSkillRow++);
        entry->mGroup = 255;
        entry->mFloatValues = std::move(floats);
        const iDatabase* registered = db().registDatabase(std::move(entry));
        db().mSkills.push_back(std::make_unique<cSkillSoilwork>(registered, db().newHandle()));
        auto* skill = static_cast<cSkillSoilwork*>(db().mSkills.back().get());
        skill->mLevel = 0;
        skill->mbActive = active;
        return skill;
    }
    // Units held of an item code, over every stack of the inventory and the granary (food
    // gained at home goes there).
    int32_t held(const std::string& code) {
        int32_t count = 0;
        for (const cDbItem* item : db().getItems())
            count += item->getDatabase()->mCodeText == code ? item->getCount() : 0;
        for (const auto& stack : db().getGranary())
            count += stack->getDatabase()->mCodeText == code ? stack->getCount() : 0;
        return count;
    }
    // The frame the heroine's animation shows: her model (the character preset, built once)
    // with its main player standing at the frame.
    void setAnimationFrame(float frame) {
        if (!mHeroine.mModel) {
            const std::vector<uint8_t> image = tools::writeModel(tools::characterModel());
            mHeroine.mModel = std::make_shared<Vx::cModel>(
                std::make_shared<Zarnik::CModelData>(image.data(), image.size()), nullptr);
            mHeroine.mModel->createAnimation();
        }
        mHeroine.mModel->getAnimation()->mFrame = frame;
    }
    // A stone at paddy-side coordinates.
    void putStone(float x, float z) {
        cSpecTanboSoil::STONE_T stone;
        stone.mX = x;
        stone.mZ = z;
        soil().Stones.push_back(stone);
    }

    std::unique_ptr<sBg> mBg;
    std::unique_ptr<cBgDatabase> mHomeDatabase = makeStageDatabase("Home");
    std::unique_ptr<tBgHomeOut> mStage;
    std::unique_ptr<sEffect> mEffect;
    std::unique_ptr<PlayedSounds> mSounds;
    HitReceiver mGroundReceiver{kGround};
    HitReceiver mWaterReceiver{kWater};
    BarePlayer<tYoruneFarm> mHeroine;
    uint16_t mSkillRow = 0;
};

}  // namespace yoha::test
