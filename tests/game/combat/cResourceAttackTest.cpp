/*
 * Checks how the JSON text of an attack file turns into attacks that can be looked up by name, and
 * what is dropped when the text is malformed. The text comes from writeAttackFile() or is written
 * by hand. It then goes either through an archive and the file manager with load(), or straight
 * into the constructor with build(). Tests that look at the log mark or restart it just before
 * parsing, so that what they find belongs to that parse.
 */
#include "combat/cResourceAttack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "attack/AttackFileWriter.h"
#include "file/GameReadCallbacks.h"
#include "file/cPath.h"
#include "framework/file/FileTestSupport.h"

namespace {

using yoha::test::FileFixture;
using yoha::tools::writeAttackFile;

class cResourceAttackTest : public FileFixture {
protected:
    void SetUp() override {
        // The base setup runs first; the callbacks are then registered on mFile before a test
        // reads any archive.
        FileFixture::SetUp();
        registerGameReadCallbacks(*mFile);
    }

    // Packs the files into an archive, reads it through the file manager and returns the
    // attack resource of the first file.
    const cResourceAttack* load(const std::vector<std::pair<std::string, std::string>>& files,
                                const std::string& archive = "Atk.arc") {
        yoha::tools::cArchiveWriter writer;
        for (const auto& [path, text] : files) writer.add(path, std::string_view(text));
        const std::vector<uint8_t> bytes = writer.build();
        // The archive is binary, so the string is built from a range and zero bytes do not cut it
        // short.
        writeData(archive, std::string(bytes.begin(), bytes.end()));
        if (mFile->read(archive.c_str()) < 0) return nullptr;
        // The lookup has to wait until the queued reading is done.
        mFile->waitIdle();
        // Needs at least one file in the list. The resource stays with the file manager's entry,
        // so the caller must neither delete it nor use it after mFile is gone. Null means that the
        // read or the lookup failed, which is why callers assert on it first.
        const Vx::cFileContents* entry = mFile->find(files.front().first);
        return entry ? entry->getResource<cResourceAttack>() : nullptr;
    }

    // Skips the archive and parses directly. Callers may pass a temporary string and query the
    // result after it has died, so the resource must not point back into the text. The fixed path
    // is the one looked for in the log by the test of wrong shapes.
    static cResourceAttack build(const std::string& text) {
        return cResourceAttack(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                               Vx::cPath("Param/Bg/Attack.atk"));
    }
};

TEST_F(cResourceAttackTest, AttacksOfAPackedFileAreFoundByName) {
    const std::string kappa = writeAttackFile({{"Punch", {{"mPower", "120"}}}, {"Kick", {{"mLevel", "2"}}}});
    const std::string other = writeAttackFile({{"Bite", {}}});
    const cResourceAttack* attacks =
        load({{"Script/chr/Enemy/Kappa/Kappa.atk", kappa}, {"Script/chr/Enemy/Oni/Oni.atk", other}});
    // Both files are in the archive, yet the lookup covers only the first one's attacks, so "Bite"
    // must stay unknown here.
    ASSERT_NE(attacks, nullptr);
    EXPECT_EQ(attacks->getPath(), "Script/chr/Enemy/Kappa/Kappa.atk");
    EXPECT_EQ(attacks->isReady(), 1);
    ASSERT_EQ(attacks->getElements().size(), 2u) << "\"_footer\" is no attack";

    const cResourceAttackElem* punch = attacks->findAttack("Punch");
    const cResourceAttackElem* kick = attacks->findAttack("Kick");
    ASSERT_NE(punch, nullptr);
    ASSERT_NE(kick, nullptr);
    // Values are written as JSON strings, so "120" has to be converted to a number on the way in.
    EXPECT_EQ(punch->getData().mPower, 120);
    EXPECT_EQ(kick->getData().mLevel, 2);
    EXPECT_EQ(kick->getHash(), Vx::hashString("Kick"));
    EXPECT_STREQ(kick->getData().getOwnerName(), "Kick");
    EXPECT_EQ(attacks->findAttack("Bite"), nullptr) << "an attack of another file";
    EXPECT_EQ(attacks->findAttack(nullptr), nullptr);
}

TEST_F(cResourceAttackTest, MissingAttackMemberDropsOnlyThatAttack) {
    const std::string text = writeAttackFile({{"Good", {{"mDelay", "4"}}}}, false);
    // A second attack with no "Attack" member, then a numeric footer.
    std::string file = text.substr(0, text.rfind('}'));
    // The closing brace has been cut off, so the last "}]" ends the "Good" array. A comma goes
    // right behind it, and the next line appends the remaining members and a new closing brace.
    file.insert(file.rfind("}]") + 2, ",");
    file += "\t\"Empty\":[{\"Name\":\"x\"}],\n\t\"_footer\":7\n}\n";
    mark();
    const cResourceAttack attacks = build(file);
    EXPECT_NE(logSinceMark().find("cResourceAttackElem: 攻撃情報が無い"), std::string::npos)
        << logSinceMark();
    // Neither "Empty" nor the number under "_footer" may become an element, and "Good" must
    // survive them.
    ASSERT_EQ(attacks.getElements().size(), 1u);
    EXPECT_EQ(attacks.findAttack("Good")->getData().mDelay, 4);
    EXPECT_EQ(attacks.findAttack("Empty"), nullptr);
}

TEST_F(cResourceAttackTest, SyntaxErrorLogsTheParserText) {
    mark();
    // The stray word stands on the third line, which the message has to report. "Punch" is
    // complete before it but is lost too: a syntax error discards the whole file instead of
    // keeping what was read so far.
    const cResourceAttack attacks = build("{\n\"Punch\":[{\"Attack\":[{}]}],\n oops\n}");
    EXPECT_TRUE(attacks.getElements().empty());
    EXPECT_NE(logSinceMark().find("cResourceAttack: Jsonパースエラー : syntax error at line 3 near: "),
              std::string::npos)
        << logSinceMark();
    EXPECT_EQ(attacks.findAttack("Punch"), nullptr);
}

TEST_F(cResourceAttackTest, WrongShapesDropTheirAttackAndNeverThrow) {
    // A valid attack placed behind each broken one. Finding it with power 7 proves that reading
    // went on past the bad member.
    const std::string good = R"("Good":[{"Attack":[{"mPower":"7"}]}])";
    const struct {
        const char* mText;
        size_t mAttacks;
        const char* mWhat;
    } cases[] = {
        {"[1,2]", 0, "a root that is an array"},
        {"\"text\"", 0, "a root that is a string"},
        {"{\"A\":{\"Attack\":[{}]},%s}", 1, "an attack that is an object"},
        {"{\"A\":[],%s}", 1, "an attack that is an empty array"},
        {"{\"A\":[1],%s}", 1, "an attack whose first element is a number"},
        {"{\"A\":[{\"Attack\":[]}],%s}", 1, "an empty \"Attack\""},
        {"{\"A\":[{\"Attack\":{\"mPower\":\"1\"}}],%s}", 1, "an \"Attack\" that is an object"},
        {"{\"A\":[{\"Attack\":[\"x\",{}]}],%s}", 1, "an \"Attack\" whose first element is a text"},
        {"{\"A\":[{\"Attack\":[{}]},5],%s}", 2, "further elements are ignored"},
    };
    for (const auto& c : cases) {
        restartLogger();
        std::string text = c.mText;
        // "%s" is only a marker replaced by hand, not a printf format. The two cases with a wrong
        // root have none and expect no attacks at all.
        const size_t slot = text.find("%s");
        if (slot != std::string::npos) text.replace(slot, 2, good);
        const cResourceAttack attacks = build(text);
        EXPECT_EQ(attacks.getElements().size(), c.mAttacks) << c.mWhat;
        if (c.mAttacks > 0) {
            ASSERT_NE(attacks.findAttack("Good"), nullptr) << c.mWhat;
            EXPECT_EQ(attacks.findAttack("Good")->getData().mPower, 7) << c.mWhat;
        }
        // The path is looked for only when the whole file is rejected, since then it tells the
        // reader of the log which file to mend.
        if (c.mAttacks == 0) {
            EXPECT_NE(log().find("Param/Bg/Attack.atk"), std::string::npos) << c.mWhat << ": " << log();
        }
    }
}

}  // namespace
