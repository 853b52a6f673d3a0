/*
 * Checks how a HUD group turns a JSON layout into widgets and writes widgets back as text. Loading
 * goes through the class factories or the creator hook, then the common keys, the widget's own
 * keys and last the parent links. Saving takes the reverse path and is compared byte for byte. A
 * small widget class with one key, texture paths and an inner widget stands in for game classes.
 * The fixture sets a base task list and a base draw priority, which every stored offset refers to,
 * and gives access to the log that damaged input is expected to fill.
 */
#include "widget/cHudGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "../file/FileTestSupport.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sTask.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudGauss.h"

namespace {

using Vx::cHudGroup;
using Vx::tHudBase;
using yoha::test::contains;

picojson::value parse(const std::string& text) {
    picojson::value root;
    std::string error;
    Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
    // The error is checked but does not stop the test; the input text is shown with it so that a
    // slip in a literal is easy to find.
    EXPECT_EQ(error, "") << text;
    return root;
}

std::vector<std::string> namesOf(const cHudGroup& group) {
    std::vector<std::string> names;
    // Goes through a copy of the widget list in group order, so the result also proves the order
    // and not just which widgets exist.
    for (const tHudBase* w : group.copyWidgets()) names.push_back(w->mName);
    return names;
}

// A widget class of the game's kind: its own key, texture paths and one inner widget.
class TestWidget : public tHudBase {
public:
    const char* typeName() const override { return "Test"; }
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override {
        Vx::jsonWriteString(text, "Extra", std::to_string(mExtra), depth, ",");
        // The key of an inner widget is the hash of the class name plus its index, so this one
        // counts as inner widget 1 of the class.
        if (mpInner) inner.push_back({mpInner, Vx::hashString("Test") + 1});
    }
    void readJson(const picojson::object& object) override { Vx::jsonGetS32(mExtra, object, "Extra"); }
    void collectTexturePaths(std::vector<std::string>& list) override {
        // Appends the paths as they are, duplicates included. Sorting them and dropping repeats is
        // left to the group's save.
        list.insert(list.end(), mTextures.begin(), mTextures.end());
    }
    int32_t mExtra = 0;
    // Does not own the inner widget, which is handed to the task system like any other.
    tHudBase* mpInner = nullptr;
    std::vector<std::string> mTextures;
};

class HudGroupTest : public yoha::test::FileFixture {
protected:
    HudGroupTest() : FileFixture(1) {}
    void SetUp() override {
        FileFixture::SetUp();
        // The file stores offsets from these two: TotOffset 1 means list 8, and a DrawPriority of
        // -3 means 0x1020 - 3.
        mHud.setSettings(7, 0x1020);
        mHud.setCreatorHook([this](Vx::iHudCreator& creator) -> tHudBase* {
            // Records each class hash before deciding, so a test can see exactly which classes
            // reached the hook. Returning null leaves the entry out of the group.
            mHookHashes.push_back(creator.mClassHash);
            if (creator.mClassHash != Vx::hashString("Test")) return nullptr;
            return new TestWidget;
        });
    }

    Vx::sTask mTasks{1};
    Vx::sHud mHud;
    std::vector<uint32_t> mHookHashes;
};

TEST_F(HudGroupTest, MembersInKeyOrderClassesThroughTheFactoryParentsAfterTheFile) {
    // Every framework class is plugged: one is taken out to show that a known class without a
    // factory is skipped without asking the creator hook.
    const size_t gauss =
        static_cast<size_t>(std::find_if(Vx::kHudClassNames, Vx::kHudClassNames + Vx::kHudClassCount,
                                         [](const char* name) { return std::string_view(name) == "Gauss"; }) -
                            Vx::kHudClassNames);
    // The search gives the end of the table when the name is missing, and that index must not
    // reach the call below.
    ASSERT_LT(gauss, Vx::kHudClassCount);
    Vx::setHudClassFactory(gauss, nullptr);
    cHudGroup* group = mHud.createGroup(2).get();
    // The JSON object keeps its members sorted, so Alpha is read before Huds and Zeta though it
    // stands later in the text. Underscore sorts after the capitals, which puts _e last, and its
    // object is passed over without an error.
    const picojson::value root = parse(R"({
        "Zeta": [{"Class": "Base", "mName": "z"}],
        "Huds": [
            {"Class": "Base", "mName": "child", "ParentHash": "0x20", "mHash": "0x10", "TotOffset": "1"},
            {"Class": "Base", "mName": "parent", "mHash": "0x20", "TotOffset": "2", "DrawPriority": "-3"},
            {"mName": "no class"},
            {"Class": "Gauss", "mName": "class without a factory"},
            {"Class": "Test", "mName": "game class", "Extra": "0x11"},
            {"Class": "Base", "mName": "orphan", "ParentHash": "0x99"}
        ],
        "Alpha": [{"Class": "Base", "mName": "a"}],
        "_e": {"ignored": [1, 2]}
    })");
    EXPECT_TRUE(group->loadJsonRoot(root, "Param/Hud/Test.json"));
    EXPECT_EQ(namesOf(*group),
              (std::vector<std::string>{"a", "child", "parent", "game class", "orphan", "z"}));
    // The factory table is shared by the whole process, so the entry goes back as soon as the load
    // is over.
    Vx::setHudClassFactory(gauss, []() -> tHudBase* { return new Vx::tHudGauss; });
    // The creator hook hears the unknown classes only: the empty name's hash is 0.
    EXPECT_EQ(mHookHashes, (std::vector<uint32_t>{0u, Vx::hashString("Test")}));
    EXPECT_EQ(Vx::hashString("Base"), 0xC516F2B5u);

    tHudBase* child = group->findHudByName("child");
    tHudBase* parent = group->findHudByName("parent");
    ASSERT_TRUE(child && parent);
    // The child stands before its parent in the file, so the link can only be made once all the
    // widgets exist.
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(group->findHudByName("orphan")->getParent(), nullptr);
    // Base list 7 plus the offset of each entry: 1 gives 8, 2 gives 9, and an entry without one
    // stays in 7.
    EXPECT_EQ(child->getList(), 8);
    EXPECT_EQ(parent->getList(), 9);
    EXPECT_EQ(group->findHudByName("a")->getList(), 7);
    EXPECT_EQ(parent->DrawPriority, 0x1020 - 3);
    EXPECT_EQ(child->DrawPriority, 0x1020);
    EXPECT_EQ(static_cast<TestWidget*>(group->findHudByName("game class"))->mExtra, 0x11);
    EXPECT_EQ(group->mLayoutPath, "Param/Hud/Test.json");
    EXPECT_EQ(group->mPathHash, Vx::hashString("Param/Hud/Test.json"));
    for (tHudBase* w : group->copyWidgets()) EXPECT_EQ(w->mpGroup, group);

    // A parent hash naming another group's widget finds none.
    cHudGroup* other = mHud.createGroup(2).get();
    // The hash 0x20 exists in the first group, but parents are looked for in the widget's own
    // group only. Otherwise two copies of one layout could link to each other.
    other->loadJsonRoot(parse(R"({"Huds": [{"Class": "Base", "mName": "stray", "ParentHash": "0x20"}]})"),
                        "x");
    EXPECT_EQ(other->findHudByName("stray")->getParent(), nullptr);

    // Look-ups under the group's lock.
    EXPECT_EQ(group->getHud(1), child);
    // The group holds six widgets, so index 6 is the first one past the end and gives null.
    EXPECT_EQ(group->getHud(6), nullptr);
    EXPECT_EQ(group->findHudById(parent->getId()), parent);
    EXPECT_EQ(group->findHudById(0), nullptr);
    EXPECT_EQ(group->indexOfHud(parent->getId()), 2);
    EXPECT_EQ(other->indexOfHud(parent->getId()), -1);
}

TEST_F(HudGroupTest, ParentHashesThatCloseALoopAreRefused) {
    cHudGroup* group = mHud.createGroup(2).get();
    // Links are made in file order: a to b and b to c are fine, but c to a would lead from a
    // through b back to c. Only that last link is refused, and the fourth widget names itself, the
    // shortest loop.
    group->loadJsonRoot(parse(R"({"Huds": [
        {"Class": "Base", "mName": "a", "mHash": "0x1", "ParentHash": "0x2"},
        {"Class": "Base", "mName": "b", "mHash": "0x2", "ParentHash": "0x3"},
        {"Class": "Base", "mName": "c", "mHash": "0x3", "ParentHash": "0x1"},
        {"Class": "Base", "mName": "self", "mHash": "0x4", "ParentHash": "0x4"}
    ]})"),
                        "Param/Hud/Loop.json");
    EXPECT_EQ(group->findHudByName("a")->getParent(), group->findHudByName("b"));
    EXPECT_EQ(group->findHudByName("b")->getParent(), group->findHudByName("c"));
    EXPECT_EQ(group->findHudByName("c")->getParent(), nullptr);
    EXPECT_EQ(group->findHudByName("self")->getParent(), nullptr);
    EXPECT_TRUE(contains(log(), "ParentHash 0x1 of c closes a loop")) << log();
    // The chains end, so a frame of the widgets' own work ends too.
    for (tHudBase* w : group->copyWidgets()) {
        // Walks up or down the parent links would never return if a loop had been left in, so
        // reaching the end of this loop is itself the check.
        w->updateA();
        w->updateC();
    }
}

TEST_F(HudGroupTest, CommonKeysReadWithRangesKept) {
    cHudGroup* group = mHud.createGroup(0).get();
    // The unknown flag name is ignored and the known ones beside it still count. Numbers come as
    // strings, in decimal or in hex with 0x.
    group->loadJsonRoot(parse(R"({"Huds": [
        {"Class": "Base", "mName": "w", "mPreset": "3", "HudF": "3D,ZTEST,NOT_A_FLAG", "mBlend": "3",
         "mDrawPass": "2", "mCameraFlag": "0x4", "mDensity": "0.5", "mContrast": "2", "mAlign": "0",
         "Position": "1,2,3", "mCenterOffset": "4,5", "Rotate": "0,0,30", "Scale": "2,3,1", "WH": "10.5,20",
         "color[0]": "0x80FF0000", "color[2]": "0xFF00FF00", "mAttachPlace": "8",
         "mParentRelativeWidth": "-20", "MouseOverCode": "Shop", "mHash": "0x1234"},
        {"Class": "Base", "mName": "out of range", "mBlend": "14", "mDrawPass": "4", "mAlign": "9",
         "mAttachPlace": "-1", "TotOffset": "40"},
        {"Class": "Base", "mName": "below", "TotOffset": "-10"}
    ]})"),
                        "Param/Hud/Keys.json");
    const tHudBase& w = *group->findHudByName("w");
    EXPECT_EQ(w.mPreset, 3);
    EXPECT_EQ(w.mHudF, tHudBase::HUDF_3D | tHudBase::HUDF_ZTEST);
    EXPECT_EQ(w.mBlend, 3);
    EXPECT_EQ(w.mDrawPass, 2);
    EXPECT_EQ(w.mCameraFlag, 4u);
    EXPECT_EQ(w.mDensity, 0.5f);
    EXPECT_EQ(w.mContrast, 2.0f);
    EXPECT_EQ(w.mAlign, tHudBase::LT);
    EXPECT_EQ(w.mPos[2].mCurrent, 3.0f);
    // The value is set as current and end alike, so no easing starts from the default to the
    // loaded position.
    EXPECT_EQ(w.mPos[2].mEnd, 3.0f);
    EXPECT_FALSE(w.mPos[2].isActive());
    EXPECT_EQ(w.mCenterOffset.y, 5.0f);
    EXPECT_EQ(w.mRot[2].mCurrent, 30.0f);
    EXPECT_EQ(w.mScale[1].mCurrent, 3.0f);
    EXPECT_EQ(w.mWidth, 10.5f);
    EXPECT_EQ(w.mHeight, 20.0f);
    EXPECT_EQ(w.mColor[0].mCurrent.value, 0x80FF0000u);
    EXPECT_EQ(w.mColor[2].mCurrent.value, 0xFF00FF00u);
    // A colour for any corner but the first is enough to switch the widget to four colours.
    EXPECT_NE(w.mState & tHudBase::STATE_FOUR_COLORS, 0u);
    EXPECT_EQ(w.mAttachPlace, tHudBase::RB);
    EXPECT_EQ(w.mParentRelativeWidth, -20);
    EXPECT_EQ(w.mParentRelativeHeight, tHudBase::kNoRelativeSize);
    ASSERT_NE(w.getMouseOverCode(), nullptr);
    EXPECT_EQ(*w.getMouseOverCode(), "Shop");
    EXPECT_EQ(w.mHash, 0x1234u);

    const tHudBase& bad = *group->findHudByName("out of range");
    // A value outside its range is logged and dropped, so the field keeps its default: blend 2,
    // pass 0 and the centre for both places.
    EXPECT_EQ(bad.mBlend, 2);
    EXPECT_EQ(bad.mDrawPass, 0);
    EXPECT_EQ(bad.mAlign, tHudBase::CC);
    EXPECT_EQ(bad.mAttachPlace, tHudBase::CC);
    // 7 + 40 is 47 and is held at the last list, 31. The entry named below comes to 7 - 10, which
    // is -3, and is held at 0.
    EXPECT_EQ(bad.getList(), 31);
    EXPECT_EQ(group->findHudByName("below")->getList(), 0);
    const std::string log = this->log();
    EXPECT_TRUE(contains(log, "mBlend 14 out of range 0-13")) << log;
    EXPECT_TRUE(contains(log, "mAttachPlace -1 out of range 0-8")) << log;
    EXPECT_TRUE(contains(log, "HUD task list 47 outside 0-31, clamped to 31")) << log;

    // An inner widget reads nothing unless forced.
    tHudBase inner;
    // This flag marks a widget made by another widget. Its owner sets it up, so the common keys
    // are read only when the second argument forces it.
    inner.mState |= tHudBase::STATE_GENERATED;
    const picojson::value named = parse(R"({"mName": "inner"})");
    inner.readJsonCommon(named.get<picojson::object>(), false);
    EXPECT_EQ(inner.mName, "");
    inner.readJsonCommon(named.get<picojson::object>(), true);
    EXPECT_EQ(inner.mName, "inner");
}

TEST_F(HudGroupTest, DamagedLayoutsStopWhereTheFaultIsAndKeepWhatWasMade) {
    // Each case has a fault after at least one good entry, apart from the first, whose root is
    // already wrong. The list of names shows that reading stops at the fault: Z, which sorts after
    // the bad member, is not made.
    struct {
        const char* name;
        std::string text;
        std::vector<std::string> made;
        const char* logged;
    } cases[] = {
        {"root is an array", R"([{"Class": "Base"}])", {}, "type mismatch"},
        {"member not an array",
         R"({"A": [{"Class": "Base", "mName": "a"}], "Huds": "x", "Z": [{"Class": "Base"}]})",
         {"a"},
         "type mismatch"},
        {"element not an object",
         R"({"Huds": [{"Class": "Base", "mName": "a"}, 3, {"Class": "Base"}]})",
         {"a"},
         "type mismatch"},
        {"texture not a string",
         R"({"Huds": [{"Class": "Base", "mName": "a"}], "Texture": [1]})",
         {"a"},
         "type mismatch"},
        // The parser's partial document is read as far as it goes.
        {"syntax error", R"({"Huds": [{"Class": "Base", "mName": "a"})", {"a"}, "syntax error"},
    };
    for (const auto& c : cases) {
        writeData("Param/Hud/Damaged.json", c.text);
        // All cases use the same path, so the file kept from the case before has to be released,
        // or the new text would not be read.
        mFile->releaseByPath("Param/Hud/Damaged.json");
        // The mark comes right before the load, so only messages of this case are compared.
        mark();
        cHudGroup* group = mHud.createGroup(1, "Param/Hud/Damaged.json").get();
        ASSERT_NE(group, nullptr) << c.name;
        EXPECT_EQ(namesOf(*group), c.made) << c.name;
        const std::string log = logSinceMark();
        EXPECT_TRUE(contains(log, c.logged)) << c.name << ": " << log;
        EXPECT_TRUE(contains(log, "Param/Hud/Damaged.json")) << c.name << ": " << log;
        // Empties the list so that each case starts without the groups of the one before.
        mHud.clearList(1);
    }
    mark();
    cHudGroup* missing = mHud.createGroup(1, "Param/Hud/Missing.json").get();
    // A file that cannot be found still gives a group, just an empty one, and the path appears in
    // the log.
    EXPECT_EQ(missing->getWidgetCount(), 0u);
    EXPECT_TRUE(contains(logSinceMark(), "Param/Hud/Missing.json")) << logSinceMark();
}

TEST_F(HudGroupTest, InnerWidgetsAreFoundByNameAndIndexAnywhere) {
    const uint32_t window = Vx::hashString("Window");
    char text[400];
    // The entries are out of order on purpose: index 1 stands before index 0, so a search by
    // position would return the wrong one. The last element is a plain number and has to be passed
    // over.
    std::snprintf(text, sizeof(text),
                  R"({"InnerHuds": [{"InnerHudHash": "0x%x", "mName": "one"}, {"mName": "no key"},
                      {"InnerHudHash": "0x%x", "mName": "zero"}, 5]})",
                  window + 1, window);
    const picojson::value root = parse(text);
    // The search returns pointers into this document, so root has to live as long as they are
    // used.
    const picojson::object& object = root.get<picojson::object>();
    struct {
        const char* name;
        uint32_t index;
        const char* found;
    } cases[] = {{"Window", 0, "zero"}, {"Window", 1, "one"}, {"Window", 2, nullptr}, {"Font", 0, nullptr}};
    for (const auto& c : cases) {
        const picojson::object* inner = Vx::findInnerHudJson(object, c.name, c.index);
        // Index 2 fits no entry, so the search has gone through the whole list, the plain number
        // included, before it gives null.
        if (!c.found) {
            EXPECT_EQ(inner, nullptr) << c.name << c.index;
            continue;
        }
        ASSERT_NE(inner, nullptr) << c.name << c.index;
        EXPECT_EQ(inner->at("mName").get<std::string>(), c.found);
    }
    // A missing key counts as 0, the hash of the empty name.
    const picojson::object* keyless = Vx::findInnerHudJson(object, "", 0);
    ASSERT_NE(keyless, nullptr);
    EXPECT_EQ(keyless->at("mName").get<std::string>(), "no key");
    // An object without any InnerHuds member is a normal case and gives null too.
    EXPECT_EQ(Vx::findInnerHudJson(parse("{}").get<picojson::object>(), "Window", 0), nullptr);
}

TEST_F(HudGroupTest, SavedTextByteForByte) {
    cHudGroup* group = mHud.createGroup(0).get();
    Vx::cHudCreatorGroup creator(Vx::hashString("Base"), group, 7);
    tHudBase* first = creator.create();
    first->mName = "Title \"A\"";
    first->mPos[0].setValue(10.5f);
    first->mPos[1].setValue(-2.5f);
    // Positions are saved as whole numbers, halves away from zero: 10.5 becomes 11 and -2.5
    // becomes -3. This -0.2 must come out as 0 without a minus sign.
    first->mPos[2].setValue(-0.2f);
    // Angles keep one decimal, and this one is saved as -0.2, not as -0.3.
    first->mRot[2].setValue(-0.26f);
    first->mWidth = 100.6f;
    first->mHeight = 50.0f;
    first->mHash = 0x10;
    first->mColor[1].setValue(Vx::Color(0x80FFFFFFu));

    // This creator leaves the placing to the callback, so the test can put its own class into list
    // 8. Relative to the base list 7 it is saved with TotOffset 1.
    Vx::cHudCreatorCb placed(0, [&](tHudBase* w, Vx::iHudCreator*) {
        w->mpGroup = group;
        group->addWidget(w);
        mTasks.add(w, 8);
    });
    auto* second = new TestWidget;
    placed.attach(second);
    second->setParent(first);
    second->mHash = 0x20;
    second->mHudF = tHudBase::HUDF_HIDE | tHudBase::HUDF_RTHUD;
    second->mBlend = 3;
    second->DrawPriority = 0x1020 + 5;
    second->mScale[0].setValue(1.5f);
    // Too small for one decimal, so it counts as 0 and the saved text has no Rotate key for this
    // widget.
    second->mRot[0].setValue(0.04f);
    second->mExtra = 7;
    // One path is there twice and they are out of order; the saved list has each once, sorted.
    second->mTextures = {"Tex/B.zktex", "Tex/A.zktex", "Tex/B.zktex"};
    second->mAttachPlace = tHudBase::RB;
    second->mParentRelativeWidth = -20;
    second->setMouseOverCode("Go");
    auto* inner = new tHudBase;
    // The flag keeps the inner widget out of the top level of the saved list although it is in the
    // group. It is written inside its owner's InnerHuds instead.
    inner->mState |= tHudBase::STATE_GENERATED;
    inner->mpGroup = group;
    group->addWidget(inner);
    mTasks.add(inner, 9);
    inner->mHash = 0x30;
    inner->mName = "inner";
    second->mpInner = inner;

    // Keys with default values are left out, but DrawPriority, Position, WH and ParentHash stand
    // in all three entries. The second widget has no name and so no mName line. Tabs, the comma
    // after the last flag and the unindented _e line are part of the format and compared too.
    const std::string expected =
        "{\n"
        "\t\"Huds\":[\n"
        "\t\t{\n"
        "\t\t\t\"Class\"\t: \"Base\",\n"
        "\t\t\t\"mName\"\t: \"Title \\\"A\\\"\",\n"
        "\t\t\t\"DrawPriority\"\t: \"0\",\n"
        "\t\t\t\"Position\"\t: \"11,-3,0\",\n"
        "\t\t\t\"Rotate\"\t: \"0,0,-0.2\",\n"
        "\t\t\t\"WH\"\t: \"101,50\",\n"
        "\t\t\t\"color[1]\"\t: \"0x80ffffff\",\n"
        "\t\t\t\"ParentHash\"\t: \"0x0\",\n"
        "\t\t\t\"mHash\"\t: \"0x10\"\n"
        "\t\t},\n"
        "\t\t{\n"
        "\t\t\t\"Class\"\t: \"Test\",\n"
        "\t\t\t\"TotOffset\"\t: \"1\",\n"
        "\t\t\t\"HudF\"\t: \"HIDE,RTHUD,\",\n"
        "\t\t\t\"mBlend\"\t: \"3\",\n"
        "\t\t\t\"DrawPriority\"\t: \"5\",\n"
        "\t\t\t\"Position\"\t: \"0,0,0\",\n"
        "\t\t\t\"Scale\"\t: \"1.5,1,1\",\n"
        "\t\t\t\"WH\"\t: \"128,128\",\n"
        "\t\t\t\"ParentHash\"\t: \"0x10\",\n"
        "\t\t\t\"mAttachPlace\"\t: \"8\",\n"
        "\t\t\t\"mParentRelativeWidth\"\t: \"-20\",\n"
        "\t\t\t\"MouseOverCode\"\t: \"Go\",\n"
        "\t\t\t\"Extra\"\t: \"7\",\n"
        "\t\t\t\"InnerHuds\":[\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"Class\"\t: \"Base\",\n"
        "\t\t\t\t\t\"TotOffset\"\t: \"2\",\n"
        "\t\t\t\t\t\"mName\"\t: \"inner\",\n"
        "\t\t\t\t\t\"DrawPriority\"\t: \"0\",\n"
        "\t\t\t\t\t\"Position\"\t: \"0,0,0\",\n"
        "\t\t\t\t\t\"WH\"\t: \"128,128\",\n"
        "\t\t\t\t\t\"ParentHash\"\t: \"0x0\",\n"
        "\t\t\t\t\t\"InnerHudHash\"\t: \"0x" +
        [] {
            char hex[16];
            // The inner key is worked out at run time from the class name, as the widget's own
            // writer does it.
            std::snprintf(hex, sizeof(hex), "%x", Vx::hashString("Test") + 1);
            return std::string(hex);
        }() +
        "\",\n"
        "\t\t\t\t\t\"mHash\"\t: \"0x30\"\n"
        "\t\t\t\t}\n"
        "\t\t\t],\n"
        "\t\t\t\"mHash\"\t: \"0x20\"\n"
        "\t\t}\n"
        "\t],\n"
        "\t\"Texture\":[\n"
        "\t\t\"Tex/A.zktex\",\n"
        "\t\t\"Tex/B.zktex\"\n"
        "\t],\n"
        "\"_e\":0\n"
        "}\n";
    EXPECT_EQ(group->buildLayoutText(), expected);

    // Saved: the same bytes in the data folder, logged with their count.
    std::filesystem::create_directories(mDir / "dataWin/Param/Hud");
    mark();
    ASSERT_TRUE(group->save("Param/Hud/Saved.json"));
    EXPECT_EQ(yoha::test::TempDir::read(mDir / "dataWin/Param/Hud/Saved.json"), expected);
    EXPECT_TRUE(contains(logSinceMark(),
                         "cHudGroup::save: Param/Hud/Saved.json " + std::to_string(expected.size()) + "byte"))
        << logSinceMark();
    // A save also makes the new path the group's own layout path.
    EXPECT_EQ(group->mLayoutPath, "Param/Hud/Saved.json");

    // The size keeps its fraction in 1080 mode, which also marks the widget.
    mHud.m1080Mode = 1;
    // The mode is read when the text is built, so the same widgets give different text without
    // being changed: 100.6 stays as it is instead of becoming 101.
    const std::string fullHd = group->buildLayoutText();
    EXPECT_TRUE(contains(fullHd, "\t\t\t\"HudF\"\t: \"FHD,\",\n\t\t\t\"DrawPriority\"")) << fullHd;
    EXPECT_TRUE(contains(fullHd, "\"WH\"\t: \"100.6,50\"")) << fullHd;
    mHud.m1080Mode = 0;
    first->mHudF = tHudBase::HUDF_FHD;
    // With the mode off, the widget's own flag is enough to keep the fraction.
    EXPECT_TRUE(contains(group->buildLayoutText(), "\"WH\"\t: \"100.6,50\""));

    mark();
    EXPECT_FALSE(mHud.createGroup(3)->save("Param/Hud/Empty.json"));
    EXPECT_TRUE(contains(logSinceMark(), "cHudGroup::save: Array empty"));
    // An empty group is refused before anything is written, so no file may be left behind.
    EXPECT_FALSE(std::filesystem::exists(mDir / "dataWin/Param/Hud/Empty.json"));
}

TEST_F(HudGroupTest, LoadSaveLoadGivesEqualWidgetsAndNewHashesNeverCollide) {
    const char* layout = R"({"Huds": [
        {"Class": "Base", "mName": "p", "mHash": "0x100", "HudF": "3D,HSV", "mBlend": "5", "mAlign": "6",
         "Position": "12,-4,2", "Rotate": "0,0,45.5", "Scale": "2,2,1", "WH": "64,32", "mDensity": "0.25",
         "color[0]": "0xff112233", "color[3]": "0x7f000000", "mCameraFlag": "3"},
        {"Class": "Base", "mName": "c", "mHash": "0x101", "ParentHash": "0x100", "TotOffset": "1",
         "mAttachPlace": "2", "mParentRelativeHeight": "-8", "MouseOverCode": "Here", "mCenterOffset": "1.5,-2"}
    ], "_e": "0"})";
    cHudGroup* a = mHud.createGroup(4).get();
    ASSERT_TRUE(a->loadJsonRoot(parse(layout), "first"));
    cHudGroup* b = mHud.createGroup(4).get();
    // The second group is built from the first one's text. The layout's numbers fit the saved
    // precision, whole positions and one decimal for angles, so nothing is lost to rounding and
    // the two texts can be equal.
    ASSERT_TRUE(b->loadJsonRoot(parse(a->buildLayoutText()), "second"));
    EXPECT_EQ(a->buildLayoutText(), b->buildLayoutText());
    ASSERT_EQ(b->getWidgetCount(), 2u);
    const tHudBase& c = *b->findHudByName("c");
    EXPECT_EQ(c.getParent(), b->findHudByName("p"));
    EXPECT_EQ(c.getList(), 8);
    EXPECT_EQ(b->findHudByName("p")->mRot[2].mCurrent, 45.5f);

    // New hashes: stamp + id, raised past a value another widget holds.
    cHudGroup* fresh = mHud.createGroup(5).get();
    Vx::cHudCreatorGroup creator(Vx::hashString("Base"), fresh, 7);
    tHudBase* x = creator.create();
    tHudBase* y = creator.create();
    tHudBase* z = creator.create();
    // These two take the first values x would get: stamp plus its id, and the one after. x has no
    // hash yet and must therefore move up by two.
    y->mHash = 50000u + x->getId();
    z->mHash = 50000u + x->getId() + 1;
    fresh->assignLayoutHashes(50000u);
    EXPECT_EQ(x->mHash, 50000u + x->getId() + 2);
    // A widget that already has a hash keeps it, since the ParentHash of other entries may refer
    // to it.
    EXPECT_EQ(y->mHash, 50000u + x->getId());
    // The sum is 2062, with one of the two fields of value 1 staying out, so the stamp is
    // 20620000. The factor leaves room for ids below 10000 before one stamp's hashes reach the
    // next stamp's.
    EXPECT_EQ(cHudGroup::layoutHashStamp(platform::LocalTime{2026, 12, 1, 14, 1, 2, 3, 4}),
              (2026u + 12 + 14 + 1 + 2 + 3 + 4) * 10000u);
}

}  // namespace
