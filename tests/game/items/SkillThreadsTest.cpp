#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "game/state/SpecTestSupport.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"

namespace yoha::test {
namespace {

class SkillThreadsTest : public SpecFixture {};

// Several threads give one skill experience while another re-reads the tables as the
// database set-up does: no gain is lost and every level is announced once (one log line each).
TEST_F(SkillThreadsTest, ExperienceChangesUnderTheSkillDataLock) {
    static constexpr const char* kTable =
        R"({"Skill_XpTable":[0,100,200,300,400,500,600,700,800,900,1000,1100,1200,1300,1400]})";
    writeData(iSkill::kTablePath, kTable);
    sSpec& spec = makeSpec();
    spec.setup();
    mWorld.mbActionProcess = true;
    const iDatabase* entry = spec.getDb()->registDatabase(std::make_unique<cSkillAttackDatabase>("Slash", 0));
    cSkillAttack skill(entry, 1);
    skill.learn(false);

    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&skill] {
            for (int i = 0; i < kRounds; ++i) skill.addXp(1.0f);
        });
    }
    threads.emplace_back([] {
        picojson::value root;
        picojson::parse(root, kTable);
        for (int i = 0; i < 20; ++i) {
            std::lock_guard lock(iSkill::getDataMutex());
            iSkill::readTables(root, iSkill::kTablePath);
        }
    });
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(skill.mXp, static_cast<uint32_t>(kThreads * kRounds));
    EXPECT_EQ(skill.mLevel, 12);
    EXPECT_EQ(mWorld.mMsgLog.size(), 12u);
}

}  // namespace
}  // namespace yoha::test
