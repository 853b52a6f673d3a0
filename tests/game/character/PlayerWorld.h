#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/CharacterFileWriter.h"
#include "character/cChrDatabase.h"
#include "character/tPlayer.h"
#include "game/character/CharacterWorld.h"
#include "sConfig.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace yoha::test {

// The heroine's record with a player block: colour row i walks at 2 + i and runs from 4 + i
// to 8 + i; two dark rows.
inline yoha::tools::CharacterFileDesc heroineRecord() {
    yoha::tools::CharacterFileDesc desc;
    desc.mResources.push_back({{{"ArchivePath", "Character/Yorune/Common.arc"}}, {}});
    std::vector<yoha::tools::PlayerColorRow> colors;
    for (int i = 0; i < 5; ++i)
        colors.push_back({std::to_string(2 + i), std::to_string(4 + i) + "," + std::to_string(8 + i), "1,2"});
    yoha::tools::addPlayerBlock(desc, colors, {{"300", "55"}, {"0x20", "-3"}});
    return desc;
}

// The character world with the heroine's record rewritten from a description, and the game
// state her player task binds to.
class PlayerWorld : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        mSpec = std::make_unique<sSpec>();
        mConfig = std::make_unique<sConfig>();
        useRecord(heroineRecord());
    }
    void TearDown() override {
        mCharacters.reset();
        mSpec.reset();
        mConfig.reset();
        CharacterWorld::TearDown();
    }
    // Rewrites the heroine's file and reads the records again.
    void useRecord(const yoha::tools::CharacterFileDesc& desc) {
        writeData("Character/PC/Yorune.json", yoha::tools::writeCharacterFile(desc));
        mCharacters.reset();
        mCharacters = std::make_unique<sCharacter>();
        mark();
        mCharacters->setupDatabase();
    }
    const cChrDatabase* record() const { return mCharacters->findDatabase(Vx::hashString("Yorune")); }
    tPlayer& heroine(uint8_t color = 0) {
        auto* p = dynamic_cast<tPlayer*>(player("Yorune", 0, 0, color));
        EXPECT_NE(p, nullptr);
        p->setFrameDelta(1.0f);
        return *p;
    }
    cSpecCharacter& spec() { return *mSpec->getCharacter(); }

    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<sConfig> mConfig;
};

}  // namespace yoha::test
