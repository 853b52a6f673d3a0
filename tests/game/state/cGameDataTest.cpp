/*
 * Turns cGameData and cSystemData into JSON text with toJson and builds new objects from such text
 * to see what survives. Reading happens in the constructor and reports trouble through the log, so
 * the tests compare both the values behind the getters and the logged lines. The cases move from
 * the layout of the written text through the round trip of the Common block to bodies that lack a
 * block or are damaged, where blocks must hold their defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SpecTestSupport.h"
#include "farming/cBackupSpecTanbo.h"
#include "state/cBackupSpecDate.h"
#include "state/cGameData.h"
#include "state/cSystemData.h"
#include "village/cBackupSpecFood.h"
#include "village/cBackupSpecNpc.h"

namespace yoha::test {
namespace {

class GameDataTest : public FileFixture {};

// Collects the names of the top-level members. The pattern wants exactly one tab between the line
// break and the quote, so members nested deeper do not match; stepping 3 characters lands on the
// first letter of the name.
std::vector<std::string> memberLines(const std::string& body) {
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = body.find("\n\t\"", at)) != std::string::npos) {
        at += 3;
        names.push_back(body.substr(at, body.find('"', at) - at));
    }
    return names;
}

TEST_F(GameDataTest, BodyHasTheEnvelopeAndTheBlocksInSlotOrder) {
    const std::string body = cGameData().toJson();
    EXPECT_EQ(body.substr(0, 2), "{\n");
    EXPECT_EQ(body.substr(body.size() - 9), "\t\"_f\":0\n}");
    const std::vector<std::string> expected = {
        "SpecDate",  "SpecDatabase", "SpecFood", "SpecCharacter", "SpecEvent",
        "SpecTanbo", "SpecPlayData", "SpecNpc",  "Common",        "_f"};
    EXPECT_EQ(memberLines(body), expected);
    // Every block ends with the line "\t}],".
    size_t closes = 0;
    for (size_t at = 0; (at = body.find("\n\t}],\n", at)) != std::string::npos; ++at) ++closes;
    // Ten members but nine closes, because _f is a plain number and not a block.
    EXPECT_EQ(closes, 9u);
    picojson::value root;
    EXPECT_TRUE(picojson::parse(root, body).empty()) << body;

    const std::string system = cSystemData().toJson();
    EXPECT_EQ(memberLines(system), (std::vector<std::string>{"Achieve", "Common", "_f"}));
    EXPECT_EQ(cSystemData().getBlocks()[0]->getKind(), 1);
    EXPECT_EQ(cSystemData().getBlocks()[1]->getKind(), 0);
}

TEST_F(GameDataTest, CommonBlockKeepsItsValuesAndNamesAnEmptyCharacter) {
    cGameData written;
    cGameData::cBackupData& common = written.getCommon();
    // The quotes must be escaped on writing and restored on reading, or the body would stop being
    // valid JSON.
    common.mCharacterName = "Ayu \"the\" farmer";
    common.mCharacterColor = 3;
    common.mCharacterBody = 1;
    common.mBgName = "Village";
    common.mBgAreaName = "Field";
    // These numbers are exact in binary, so the comparisons after the round trip can use plain
    // equality.
    common.mPosition = {1.5f, 0.0f, -2.0f};
    common.mRotate = {0.0f, 3.25f, 0.0f};
    const std::string body = written.toJson();
    EXPECT_NE(body.find("\"mPosition\"\t: \"1.5,0,-2\""), std::string::npos) << body;

    const cGameData read(body.data(), body.size());
    const cGameData::cBackupData& back = read.getCommon();
    EXPECT_EQ(back.mCharacterName, common.mCharacterName);
    EXPECT_EQ(back.mCharacterColor, 3);
    EXPECT_EQ(back.mCharacterBody, 1);
    EXPECT_EQ(back.mBgName, "Village");
    EXPECT_EQ(back.mBgAreaName, "Field");
    EXPECT_EQ(back.mPosition.x, 1.5f);
    EXPECT_EQ(back.mPosition.z, -2.0f);
    EXPECT_EQ(back.mRotate.y, 3.25f);

    // The empty character name is replaced by a default on reading, while the other value of the
    // same block is taken as it stands.
    const std::string unnamed = "{\"Common\":[{\"mCharacterName\":\"\",\"mBgName\":\"Home\"}]}";
    const cGameData named(unnamed.data(), unnamed.size());
    EXPECT_EQ(named.getCommon().mCharacterName, "Yorune");
    EXPECT_EQ(named.getCommon().mBgName, "Home");
}

TEST_F(GameDataTest, MissingBlockKeepsItsDefaultsWithOneWarning) {
    cGameData written;
    // Both values differ from the defaults 1.0 and 0, so the result tells a default from a value
    // that was read.
    written.getFood().mHungry = 0.25f;
    written.getTanbo().mHarvestCount = 7;
    std::string body = written.toJson();
    // The cut runs from the tab of one block to the tab of the next, so the comma goes with it and
    // the rest stays valid JSON.
    const size_t begin = body.find("\t\"SpecFood\"");
    body.erase(begin, body.find("\t\"SpecCharacter\"") - begin);
    mark();
    const cGameData read(body.data(), body.size());
    EXPECT_EQ(read.getFood().mHungry, 1.0f);
    EXPECT_EQ(read.getTanbo().mHarvestCount, 7);
    const std::string log = logSinceMark();
    EXPECT_TRUE(contains(log, "iBackupData::findObject: Object not found (SpecFood)")) << log;
    // When the first and the last match lie at the same position, the message was logged just
    // once.
    EXPECT_EQ(log.find("Object not found"), log.rfind("Object not found"));
}

// A damaged body never ends the program: a syntax error or a root of another type costs
// every block its values; a malformed block costs only that block its values.
TEST_F(GameDataTest, DamagedBodiesAreReportedAndKeepDefaults) {
    struct CASE_T {
        const char* name;
        std::string tanbo;  // the SpecTanbo member, or a whole body when it begins with '!'
        bool othersRead;
        const char* logged;
    };
    const std::vector<CASE_T> cases = {
        {"syntax error", "!{\"SpecNpc\":[{\"mAigamoFlag\":\"5\"}],\n\"SpecTanbo\":[{", false,
         "cGameData: Json parse error : syntax error at line 2"},
        {"root is an array", "![{\"SpecNpc\":[{\"mAigamoFlag\":\"5\"}]}]", false,
         "cGameData: Json parse error"},
        {"member is an object", "\"SpecTanbo\":{\"mHarvestCount\":\"9\"}", true,
         "Json type error : SpecTanbo"},
        {"member is an empty array", "\"SpecTanbo\":[]", true, "Json type error : SpecTanbo"},
        {"element is no object", "\"SpecTanbo\":[\"9\"]", true, "Json type error : SpecTanbo"},
        {"value is an array", "\"SpecTanbo\":[{\"mHarvestCount\":[9],\"mNaeSourceCount\":\"3\"}]", true,
         "Json type error : SpecTanbo.mHarvestCount"},
        {"value is an object", "\"SpecTanbo\":[{\"mNaeSourceCount\":\"3\",\"mIneLevel\":{}}]", true,
         "Json type error : SpecTanbo.mIneLevel"},
        {"value is a literal", "\"SpecTanbo\":[{\"mNaeSourceCount\":true}]", true,
         "Json type error : SpecTanbo.mNaeSourceCount"},
    };
    for (const CASE_T& c : cases) {
        // Several cases expect the same message, so each starts with a fresh log; otherwise an
        // earlier case could satisfy a later one.
        restartLogger();
        const std::string body =
            c.tanbo[0] == '!' ? c.tanbo.substr(1) : "{\"SpecNpc\":[{\"mAigamoFlag\":\"5\"}]," + c.tanbo + "}";
        const cGameData read(body.data(), body.size());
        EXPECT_EQ(read.getTanbo().mHarvestCount, 0) << c.name;
        // In the two cases that also send a valid 3, the count still has to be 50: one bad value
        // discards the values of its whole block, even one that stands before it in the text.
        EXPECT_EQ(read.getTanbo().mNaeSourceCount, 50) << c.name;
        EXPECT_EQ(read.getTanbo().mIneLevel, 0.0f) << c.name;
        EXPECT_EQ(read.getNpc().mAigamoFlag, c.othersRead ? 5 : 0) << c.name;
        EXPECT_TRUE(contains(log(), c.logged)) << c.name << "\n" << log();
    }
    const std::string system = "{\"Achieve\":7}";
    restartLogger();
    const cSystemData data(system.data(), system.size());
    EXPECT_TRUE(contains(log(), "Json type error : Achieve")) << log();
    const std::string broken = "{";
    const cSystemData none(broken.data(), broken.size());
    EXPECT_TRUE(contains(log(), "cSystemData: Json parse error : ")) << log();
}

}  // namespace
}  // namespace yoha::test
