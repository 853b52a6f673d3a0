/*
 * Checks how a configuration keeps one button record per input device: default assignments by
 * model, the text file they are written to and read from, and the hooks through which a pad
 * manager uses them. Fake devices feed held buttons into the real manager, whose update runs the
 * remapping under test. Several objects, such as the configuration, the HUD and the game state,
 * are never passed to the code that uses them; constructing one in a test is enough for it to take
 * part, so scopes and declaration order matter. Most tests walk a table of cases and name the
 * failing one in the message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PAD_CONFIG_T.h"
#include "farming/cSpecTanbo.h"
#include "flow/sRootProcess.h"
#include "framework/input/InputTestSupport.h"
#include "graphics/sTexture.h"
#include "input/cPadObjectKeyboard.h"
#include "input/iPadInterface.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sMain.h"
#include "village/cSpecFood.h"
#include "widget/sHud.h"

namespace yoha::test::padconfig {
namespace {

using input::FedKeys;
using input::FixedTimer;

// Product ids (PID << 16 | VID) of one pad of each model.
constexpr uint32_t kPs3 = 0x0268054C;
// The high half is the PID and the low half the VID: 0x05C4 and 0x054C here, the VID being the
// same as in kPs3.
constexpr uint32_t kPs4 = 0x05C4054C;
constexpr uint32_t kSwitch = 0x2009057E;
constexpr uint32_t kXbox360 = 0x028E045E;
constexpr uint32_t kXboxOne = 0x02EA045E;

// A pad whose held buttons the test writes.
class FakePad : public Vx::iPadObject {
public:
    // A product id of 0 means the device reports none, so the model lookup is skipped and the
    // model stays 0.
    FakePad(uint8_t type, const std::string& name, uint32_t productId) : mType(type) {
        setName(name);
        mProductId = productId;
        mModel = productId ? Vx::identifyPadModel(productId) : 0;
    }
    uint8_t getType() override { return mType; }
    // The held bits are added with OR, so bits already in mButtons survive this call.
    void readState() override { mButtons.mData |= mHeld; }
    uint8_t mType;
    uint32_t mHeld = 0;
};

// One line of the device list a FakeInterface enumerates. In this file the keyboard is listed with
// type 0 and the pads with type 2.
struct DEVICE_T {
    uint8_t mType;
    std::string mName;
    uint32_t mProductId;
};

// Every enumeration appends a fresh pad per listed device.
class FakeInterface : public Vx::iPadInterface {
public:
    // Only a reference is kept, so a device pushed onto the caller's list later shows up at the
    // next enumeration. The list must outlive the manager that owns this interface.
    explicit FakeInterface(std::vector<DEVICE_T>& devices) : mDevices(devices) {}
    void release() override {}
    bool enumerate() override {
        for (const DEVICE_T& d : mDevices) appendPad(new FakePad(d.mType, d.mName, d.mProductId));
        return true;
    }

private:
    std::vector<DEVICE_T>& mDevices;
};

// Stands in for the HUD and notes each refresh code instead of refreshing, so a test can tell both
// that a refresh was asked for and how often.
class CountingHud : public Vx::sHud {
public:
    void refreshAll(uint8_t code) override { mCodes.push_back(code); }
    std::vector<uint8_t> mCodes;
};

// Reports the window as inactive. It is never handed to the configuration: while one exists,
// keyboard reading is refused, so a test must construct it only at the point where that is wanted.
class InactiveApp : public Vx::sMain {
public:
    void run() override {}
    bool isActive() override { return false; }
};

bool readText(sConfig& config, const std::string& text) {
    return config.readOnMemory(text.data(), text.size());
}

// A configuration file of the current format holding the given "Pads" value.
std::string padsFile(const std::string& pads, uint32_t uniqueId = 210918) {
    // The pads text goes in as raw JSON, so a case can also pass an object where an array belongs.
    // The frame limit of 30 differs from the 60 a fresh configuration writes, which lets a test
    // prove that the rest of the file was read. The default id 210918 is the one the program
    // itself writes.
    return R"({"-":[{"uVersion":"0x10004","uUniqueId":")" + std::to_string(uniqueId) +
           R"(","mFpsLimit":"30","Pads":)" + pads + "}]}";
}

// Copies the fixed array into a vector, indexed by action, so that one comparison covers all the
// actions and a failure prints both lists.
std::vector<uint32_t> buttons(const PAD_CONFIG_T& record) {
    return std::vector<uint32_t>(std::begin(record.mButtons), std::end(record.mButtons));
}

// The language changes only some models: for the PS3 and PS4 ids it swaps Ok and Cancel (PS4 has
// 0x4 and 0x2 in language 0, 0x2 and 0x4 in language 1), while the Switch and Xbox 360 rows are
// equal in both.
TEST(PadConfig, DefaultAssignmentsByModelAndLanguage) {
    sConfig config;
    struct Case {
        const char* mName;
        uint32_t mProductId;
        uint8_t mLanguage;
        uint8_t mModel;
        // The order is Ok, Cancel, System3, System4, Prev, Next, Pause, then AttackW, AttackS,
        // SkillAttack, Jump, Cloth, Aburadama. One button may serve in both the first seven and
        // the last six: on Xbox 360, 0x1 is Ok and also Jump.
        std::vector<uint32_t> mButtons;  // by action
    };
    const Case cases[] = {
        {"Generic", 0, 1, 0, {0x1, 0x2, 0x8, 0x4, 0x10, 0x20, 0x400, 0x8, 0x4, 0x1, 0x2, 0x20, 0x10}},
        {"Pad", kPs3, 0, 1, {0x2, 0x4, 0x8, 0x1, 0x40, 0x80, 0x100, 0x8, 0x1, 0x2, 0x4, 0x80, 0x40}},
        {"Pad", kPs3, 1, 1, {0x4, 0x2, 0x8, 0x1, 0x40, 0x80, 0x100, 0x8, 0x1, 0x2, 0x4, 0x80, 0x40}},
        {"Pad", kPs4, 0, 2, {0x4, 0x2, 0x1, 0x8, 0x10, 0x20, 0x200, 0x1, 0x8, 0x4, 0x2, 0x20, 0x10}},
        {"Pad", kPs4, 1, 2, {0x2, 0x4, 0x1, 0x8, 0x10, 0x20, 0x200, 0x1, 0x8, 0x4, 0x2, 0x20, 0x10}},
        {"Pad", kSwitch, 0, 3, {0x2, 0x1, 0x4, 0x8, 0x10, 0x20, 0x200, 0x4, 0x8, 0x2, 0x1, 0x20, 0x10}},
        {"Pad", kSwitch, 1, 3, {0x2, 0x1, 0x4, 0x8, 0x10, 0x20, 0x200, 0x4, 0x8, 0x2, 0x1, 0x20, 0x10}},
        {"Pad", kXbox360, 0, 4, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100, 0x4, 0x8, 0x2, 0x1, 0x20, 0x10}},
        {"Pad", kXbox360, 1, 4, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100, 0x4, 0x8, 0x2, 0x1, 0x20, 0x10}},
        {"Pad", kXboxOne, 1, 5, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100, 0x4, 0x8, 0x2, 0x1, 0x20, 0x10}},
        // The keyboard always has its fixed assignment.
        {"Keyboard", 0, 0, 0, {0x1, 0x2, 0x40, 0x80, 0x100, 0x200, 0x400, 0x1, 0x2, 0x4, 0x8, 0x10, 0x20}},
    };
    for (const Case& c : cases) {
        // The language must be set before the record is built, because the constructor picks the
        // defaults and takes no language argument.
        config.mLanguage = c.mLanguage;
        const PAD_CONFIG_T record(c.mName, c.mProductId);
        EXPECT_EQ(record.mModel, c.mModel) << c.mName << " " << std::hex << c.mProductId;
        EXPECT_EQ(buttons(record), c.mButtons)
            << c.mName << " " << std::hex << c.mProductId << " language " << int(c.mLanguage);
        EXPECT_EQ(record.mNameHash, Vx::hashString(c.mName));
    }
}

// A name is searched for markers only when the product id is 0. An id that is present but unknown,
// such as 0x12345678, gives model 0 even though the name says Xbox 360. Upper and lower case
// markers both match, and with two markers in one name their order in the text does not matter.
TEST(PadConfig, NameMarkersGiveTheModelOnlyWithoutAProductId) {
    const struct {
        const char* mName;
        uint32_t mProductId;
        uint8_t mModel;
    } cases[] = {
        {"Sony PLAYSTATION(R)3 Controller", 0, 1},
        {"Wireless Controller", 0, 2},
        {"wireless gamepad", 0, 3},
        {"Xbox 360 Controller", 0, 4},
        {"Xbox One S Controller", 0, 5},
        {"XBOX ONE or XBOX 360", 0, 4},  // the earlier marker of the list wins
        {"Some Stick", 0, 0},
        {"Xbox 360 Controller", kPs4, 2},  // the product id wins
        {"Xbox 360 Controller", 0x12345678, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PAD_CONFIG_T(c.mName, c.mProductId).mModel, c.mModel) << c.mName;
    }
}

TEST(PadConfig, ButtonIndexOfEmptyMasksAndUnknownActions) {
    PAD_CONFIG_T record("Keyboard", 0);
    // The index is the bit number of the mask: the keyboard's Pause is 0x400, which is bit 10.
    EXPECT_EQ(record.getButtonIndex(PAD_CONFIG_T::ACTION_PAUSE), 10);
    record.mButtons[PAD_CONFIG_T::ACTION_OK] = 0;
    // An empty mask has no bit to report and gives 32, one past the last bit of the mask, so
    // callers must not shift by the result unchecked.
    EXPECT_EQ(record.getButtonIndex(PAD_CONFIG_T::ACTION_OK), 32);
    // Actions run from 0 to 12, so 13 is the first invalid one; it gives 255, distinct from the 32
    // of an empty mask.
    EXPECT_EQ(record.getButtonIndex(13), 255);
}

TEST(PadConfig, FreshConfigurationWritesTheKeyboardRecord) {
    sConfig config;
    // Cleared so that the "Flag" line is expected empty, whatever a new configuration starts with.
    config.mFlags = 0;
    config.mPads.emplace_back("Keyboard", 0);
    std::string text;
    config.write(text);
    std::string engine;
    // The qualified call runs the base class's write alone. Its text is taken as it comes and
    // expected after the lines of the derived class, so this test fixes only the derived part and
    // the order of the two.
    config.Vx::sConfig::write(engine);
    const std::string expected =
        "\t\t\t\"uVersion\"\t: \"0x10004\",\n"
        "\t\t\t\"uUniqueId\"\t: \"210918\",\n"
        "\t\t\t\"Flag\"\t: \"\",\n"
        "\t\t\t\"mFpsLimit\"\t: \"60\",\n"
        "\t\t\t\"mLastSaveSlot\"\t: \"255\",\n"
        "\t\t\t\"mAccessoryDisp\"\t: \"2\",\n"
        "\t\t\t\"mTanboQuality\"\t: \"0\",\n"
        "\t\t\t\"Pads\":[\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"mDeviceName\"\t: \"Keyboard\",\n"
        "\t\t\t\t\t\"mProductGuid\"\t: \"0x0\",\n"
        "\t\t\t\t\t\"Preset\"\t: \"-\",\n"
        "\t\t\t\t\t\"Buttons\":[\n"
        "\t\t\t\t\t\t\"Ok:0\",\n"
        "\t\t\t\t\t\t\"Cancel:1\",\n"
        "\t\t\t\t\t\t\"System3:6\",\n"
        "\t\t\t\t\t\t\"System4:7\",\n"
        "\t\t\t\t\t\t\"Prev:8\",\n"
        "\t\t\t\t\t\t\"Next:9\",\n"
        "\t\t\t\t\t\t\"Pause:10\",\n"
        "\t\t\t\t\t\t\"AttackW:0\",\n"
        "\t\t\t\t\t\t\"AttackS:1\",\n"
        "\t\t\t\t\t\t\"SkillAttack:2\",\n"
        "\t\t\t\t\t\t\"Jump:3\",\n"
        "\t\t\t\t\t\t\"Cloth:4\",\n"
        "\t\t\t\t\t\t\"Aburadama:5\"\n"
        "\t\t\t\t\t]\n"
        "\t\t\t\t}\n"
        "\t\t\t],\n";
    EXPECT_EQ(text, expected + engine);
}

// The debug names in the file mirror the live state of other objects at the moment of writing, not
// what the configuration remembers. Bits without a name, such as meal bit 3 or the root bits in
// 0xF5 (all of the low byte but bits 1 and 3), must add nothing.
TEST(PadConfig, DebugBitsComeFromTheirSourcesAtEachWriteAndAReadClearsThem) {
    const struct {
        const char* mName;
        // Lambdas that capture nothing convert to this plain function pointer; each one switches
        // on a single source.
        void (*mSet)(sSpec&, sRootProcess&);
        const char* mFlag;  // the name written, before or after bit 11's
    } cases[] = {
        {"game state bit 0", [](sSpec& s, sRootProcess&) { s.setFlags(1u << 0); }, "Debug_EventDisable,"},
        {"game state bit 1", [](sSpec& s, sRootProcess&) { s.setFlags(1u << 1); }, "Debug_EventFlagFix,"},
        {"game state bit 2", [](sSpec& s, sRootProcess&) { s.setFlags(1u << 2); },
         "Debug_DailyEvent_NoCheck,"},
        {"calendar bit 11", [](sSpec& s, sRootProcess&) { s.getDate()->mFlags |= 1u << 11; },
         "Debug_WeatherFix,"},
        {"root bit 1", [](sSpec&, sRootProcess& r) { r.mDebugFlags = 1u << 1; }, "Debug_GaugeDisable,"},
        {"root bit 3", [](sSpec&, sRootProcess& r) { r.mDebugFlags = 1u << 3; }, "Debug_AutoLevel,"},
        {"other root bits", [](sSpec&, sRootProcess& r) { r.mDebugFlags = 0xF5; }, ""},
        {"paddy assist", [](sSpec& s, sRootProcess&) { s.getTanbo()->mbAssist = true; },
         "Debug_SoilworkAuto,"},
        {"paddy fixed nutrients",
         [](sSpec& s, sRootProcess&) { s.getTanbo()->getSoil()->mbFixedNutorient = true; },
         "Debug_Soilwork_NutorientFix,"},
        {"meal bit 0", [](sSpec& s, sRootProcess&) { s.getFood()->mFlags = 0x1; }, "Debug_DinnerInfo,"},
        {"meal bit 1", [](sSpec& s, sRootProcess&) { s.getFood()->mFlags = 0x2; }, "Debug_DinnerNotEmpty,"},
        {"meal bit 2", [](sSpec& s, sRootProcess&) { s.getFood()->mFlags = 0x4; },
         "Debug_DinnerIgnoreElapse,"},
        {"meal bit 3", [](sSpec& s, sRootProcess&) { s.getFood()->mFlags = 0x8; }, ""},
    };
    for (const auto& c : cases) {
        sConfig config;
        // The depth flag belongs to the configuration and must be kept. The weather flag is set
        // here as a stale bit: with the calendar's own bit off, it must not reach the file.
        config.mFlags = sConfig::FLAG_BG_EDITOR_DEPTH0 | sConfig::FLAG_DEBUG_WEATHER_FIX;
        // Neither object is passed on, yet both have to be alive when makeFileText runs, since the
        // debug names are gathered from them.
        sSpec spec;
        sRootProcess root;
        c.mSet(spec, root);
        const std::string text = config.makeFileText();
        const std::string flag = c.mFlag;
        // Names are written in bit order around the depth flag's bit 11, and the Dinner names come
        // after it. Meal bit 0 gives "Debug_BgEditor_Depth0,Debug_DinnerInfo," while root bit 1
        // gives "Debug_GaugeDisable,Debug_BgEditor_Depth0,". The closing quote in the searched
        // line rules out further names.
        const bool after = flag.rfind("Debug_Dinner", 0) == 0;
        const std::string line = std::string("\"Flag\"\t: \"") + (after ? "" : flag) +
                                 "Debug_BgEditor_Depth0," + (after ? flag : "") + "\"";
        EXPECT_NE(text.find(line), std::string::npos) << c.mName << "\n" << text;

        // Reading the text back keeps the depth flag alone, so a debug switch saved in one run is
        // not turned on by the file in the next.
        sConfig again;
        ASSERT_TRUE(readText(again, text)) << c.mName;
        EXPECT_EQ(again.mFlags, sConfig::FLAG_BG_EDITOR_DEPTH0) << c.mName;
    }
}

// How "-" is read depends on the file's uUniqueId. From 201112 to 210917 the model comes from the
// product id and the buttons are read; at 210918 the model is generic and the buttons are still
// read; at 201111 the model is generic and the buttons are ignored, so "Ok:5" leaves Ok at 0x1
// instead of 0x20.
TEST(PadConfig, ReadingRecords) {
    struct Case {
        const char* mName;
        std::string mFile;
        // The records read, each as its name, product id, model and buttons of Ok and Jump.
        struct RECORD_T {
            std::string mName;
            uint32_t mProductId;
            uint8_t mModel;
            // A button's text holds a bit number and these fields hold the mask: "Ok:3" becomes
            // 0x8 and "Jump:31" becomes 0x80000000. Numbers outside 0 to 31, trailing characters
            // and names in the wrong case leave the earlier value. An action the file doesn't list
            // keeps the default chosen from the name and product id. A preset changes the model
            // but not these defaults: a nameless-model pad "A" with preset Switch keeps the
            // generic Ok 0x1, not the Switch's 0x2.
            uint32_t mOk, mJump;
        };
        // Can be shorter than the file's list: entries with the same nonzero product id, or the
        // same name, end up as one record with the later entry applied over the earlier. Product
        // id 0 is no match by itself, so "A" and "B" without ids stay apart.
        std::vector<RECORD_T> mRecords;
    };
    const Case cases[] = {
        {"a bit number",
         padsFile(
             R"([{"mDeviceName":"X","mProductGuid":"0x28e045e","Preset":"Xbox360","Buttons":["Ok:3","Jump:9"]}])"),
         {{"X", kXbox360, 4, 0x8, 0x200}}},
        {"a preset name sets the model",
         padsFile(R"([{"mDeviceName":"Stick","mProductGuid":"0x0","Preset":"PS4","Buttons":["Ok:5"]}])"),
         {{"Stick", 0, 2, 0x20, 0x2}}},
        {"an unknown preset keeps the model",
         padsFile(R"([{"mDeviceName":"Xbox 360 Pad","Preset":"Gamecube","Buttons":["Ok:5"]}])"),
         {{"Xbox 360 Pad", 0, 4, 0x20, 0x1}}},
        {"'-' is the generic model after the window",
         padsFile(R"([{"mDeviceName":"X","mProductGuid":"0x28e045e","Preset":"-","Buttons":["Ok:5"]}])"),
         {{"X", kXbox360, 0, 0x20, 0x1}}},
        {"'-' in the window takes the model from the product id",
         padsFile(R"([{"mDeviceName":"X","mProductGuid":"0x28e045e","Preset":"-","Buttons":["Ok:5"]}])",
                  201112),
         {{"X", kXbox360, 4, 0x20, 0x1}}},
        {"the window's last date",
         padsFile(R"([{"mDeviceName":"X","mProductGuid":"0x28e045e","Preset":"-","Buttons":["Ok:5"]}])",
                  210917),
         {{"X", kXbox360, 4, 0x20, 0x1}}},
        {"a generic pad of an older file keeps its defaults",
         padsFile(R"([{"mDeviceName":"X","mProductGuid":"0x28e045e","Preset":"-","Buttons":["Ok:5"]}])",
                  201111),
         {{"X", kXbox360, 0, 0x1, 0x1}}},
        {"bad elements are skipped",
         padsFile(
             R"([{"mDeviceName":"P","Preset":"PS3","Buttons":["Ok:32","Ok:x","Ok:","Ok:-1","Ok:1x","Fly:3",)"
             R"("Jump","Ok",5,{"a":1},"Jump:31","ok:3"]}])"),
         {{"P", 0, 1, 0x1, 0x80000000u}}},
        {"the keyboard reads back fixed",
         padsFile(R"([{"mDeviceName":"Keyboard","Preset":"PS4","Buttons":["Ok:5","Jump:6"]}])"),
         {{"Keyboard", 0, 2, 0x1, 0x8}}},
        {"matched by product id",
         padsFile(R"([{"mDeviceName":"A","mProductGuid":"0x28e045e","Preset":"Xbox360"},)"
                  R"({"mDeviceName":"B","mProductGuid":"0x28e045e","Preset":"Xbox360","Buttons":["Ok:4"]}])"),
         {{"B", kXbox360, 4, 0x10, 0x1}}},
        {"matched by name",
         padsFile(R"([{"mDeviceName":"A","Preset":"Switch"},{"mDeviceName":"A","Buttons":["Jump:7"]}])"),
         {{"A", 0, 3, 0x1, 0x80}}},
        {"product id 0 never matches another",
         padsFile(R"([{"mDeviceName":"A","Preset":"Switch"},{"mDeviceName":"B","Preset":"Switch"}])"),
         {{"A", 0, 3, 0x1, 0x2}, {"B", 0, 3, 0x1, 0x2}}},
        {"Pads not an array", padsFile(R"({"mDeviceName":"A"})"), {}},
        {"elements not objects",
         padsFile(R"([1,"A",[],{"mDeviceName":"A","Preset":"Switch"}])"),
         {{"A", 0, 3, 0x1, 0x2}}},
        {"Buttons not an array",
         padsFile(R"([{"mDeviceName":"A","Preset":"Switch","Buttons":"Ok:4"}])"),
         {{"A", 0, 3, 0x1, 0x2}}},
    };
    for (const Case& c : cases) {
        sConfig config;
        config.mLanguage = 1;
        // Malformed pads, elements or buttons are passed over and do not make the read fail.
        ASSERT_TRUE(readText(config, c.mFile)) << c.mName;
        EXPECT_EQ(config.mFpsLimit, 30) << c.mName << ": the rest of the file still counts";
        // Stops the test on a wrong count, since the loop below indexes mPads by the expected
        // records.
        ASSERT_EQ(config.mPads.size(), c.mRecords.size()) << c.mName;
        for (size_t i = 0; i < c.mRecords.size(); ++i) {
            const PAD_CONFIG_T& record = config.mPads[i];
            const auto& want = c.mRecords[i];
            EXPECT_EQ(record.mDeviceName, want.mName) << c.mName;
            // The hash has to follow the name. In the case matched by product id the record begins
            // as "A" and ends as "B".
            EXPECT_EQ(record.mNameHash, Vx::hashString(want.mName)) << c.mName;
            EXPECT_EQ(record.mProductGuid, want.mProductId) << c.mName;
            EXPECT_EQ(record.mModel, want.mModel) << c.mName;
            EXPECT_EQ(record.mButtons[PAD_CONFIG_T::ACTION_OK], want.mOk) << c.mName;
            EXPECT_EQ(record.mButtons[PAD_CONFIG_T::ACTION_JUMP], want.mJump) << c.mName;
        }
    }
}

TEST(PadConfig, RecordsRoundTripThroughTheFile) {
    sConfig config;
    config.mPads.emplace_back("Keyboard", 0);
    // The quotes and the backslash in the name must be escaped when written, or the file would not
    // parse again.
    config.mPads.emplace_back("Pad \"Pro\" \\ 2", kPs4);
    // Bit 13 is in no default assignment, so this value can only come back through the "Buttons"
    // list.
    config.mPads.back().mButtons[PAD_CONFIG_T::ACTION_CLOTH] = 1u << 13;
    config.mPads.emplace_back("Old Stick", 0);
    // Neither the name nor the product id 0 points to model 3, so only the "Preset" entry can
    // carry it through the file.
    config.mPads.back().mModel = 3;
    const std::string text = config.makeFileText();

    sConfig again;
    ASSERT_TRUE(readText(again, text)) << text;
    ASSERT_EQ(again.mPads.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again.mPads[i].mDeviceName, config.mPads[i].mDeviceName);
        EXPECT_EQ(again.mPads[i].mNameHash, config.mPads[i].mNameHash);
        EXPECT_EQ(again.mPads[i].mProductGuid, config.mPads[i].mProductGuid);
        EXPECT_EQ(again.mPads[i].mModel, config.mPads[i].mModel);
        EXPECT_EQ(buttons(again.mPads[i]), buttons(config.mPads[i])) << config.mPads[i].mDeviceName;
    }
    // Writing what was read must give the same text, so repeated load and save cycles don't alter
    // the file.
    EXPECT_EQ(again.makeFileText(), text);
}

// A configuration and a pad manager holding the listed devices, hooks installed.
struct PadRig {
    // The language is set before the hooks go in, because installing them creates the missing
    // records and their defaults depend on it.
    explicit PadRig(std::vector<DEVICE_T> list) : devices(std::move(list)) {
        config.mLanguage = 1;
        manager = std::make_unique<Vx::sPad>(std::make_unique<FakeInterface>(devices));
        config.installPadHooks();
    }
    // The cast holds because the interface appends nothing but FakePad objects.
    FakePad& pad(size_t i) { return static_cast<FakePad&>(*manager->getPads()[i]); }
    // One frame with these buttons held on pad i (the others release theirs).
    void hold(size_t i, uint32_t held) {
        // The other pads are cleared on each call, so a button held on one pad in an earlier frame
        // can't leak into this one.
        for (size_t p = 0; p < manager->getPads().size(); ++p) pad(p).mHeld = p == i ? held : 0;
        manager->update();
    }

    FixedTimer clock;
    sConfig config;
    // Members are destroyed in reverse order, so this list must stay declared before the manager,
    // whose interface refers to it.
    std::vector<DEVICE_T> devices;
    std::unique_ptr<Vx::sPad> manager;
};

// The record read from the file has a name but no product id. Matching it by name fills in the id
// and leaves the user's buttons alone, and a device without a record gets one appended.
TEST(PadConfig, SyncGivesEveryDeviceOneRecordAndKnownNamesTheirProductId) {
    FixedTimer clock;
    std::vector<DEVICE_T> devices = {{2, "Xbox 360 Pad", kXbox360}, {0, "Keyboard", 0}};
    sConfig config;
    ASSERT_TRUE(readText(
        config, padsFile(R"([{"mDeviceName":"Xbox 360 Pad","Preset":"Xbox360","Buttons":["Ok:7"]}])")));
    Vx::sPad manager(std::make_unique<FakeInterface>(devices));
    // Installing the hooks already brings the records in line with the devices present; no update
    // is needed first.
    config.installPadHooks();
    ASSERT_EQ(config.mPads.size(), 2u);
    EXPECT_EQ(config.mPads[0].mProductGuid, kXbox360) << "a known name takes the pad's id";
    EXPECT_EQ(config.mPads[0].mButtons[PAD_CONFIG_T::ACTION_OK], 0x80u) << "and keeps its assignment";
    EXPECT_EQ(config.mPads[1].mDeviceName, "Keyboard");
    // A second pass over the same devices must find the existing records and add none.
    config.syncPadDevices();
    EXPECT_EQ(config.mPads.size(), 2u) << "appended once";

    // A device plugged in later gets its record once the manager enumerates again.
    devices.push_back({2, "Wireless Controller", kPs4});
    // The notice alone does not enumerate; that happens during the updates that follow, and 62 of
    // them are enough. The fake interface then appends all three devices afresh, but only the new
    // one may gain a record.
    manager.notifyDeviceChange();
    for (int frame = 0; frame < 62; ++frame) manager.update();
    ASSERT_EQ(config.mPads.size(), 3u);
    EXPECT_EQ(config.mPads[2].mDeviceName, "Wireless Controller");
    EXPECT_EQ(config.mPads[2].mProductGuid, kPs4);
    EXPECT_EQ(config.mPads[2].mModel, 2);
}

TEST(PadConfig, VirtualButtonsFollowTheActiveRecord) {
    PadRig rig({{2, "Xbox 360 Pad", kXbox360}, {0, "Keyboard", 0}});
    rig.hold(0, 0x1);
    ASSERT_EQ(rig.manager->getActiveIndex(), 0);
    PAD_CONFIG_T* record = rig.config.getActivePadConfig();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mDeviceName, "Xbox 360 Pad");
    // Virtual bits 27 to 31 stand for Ok, Cancel, Prev, Next and Pause in that order, and each
    // gives the mask assigned in the active pad's record. Bit 26 is below that range and gives 0.
    const uint32_t want[] = {0x1, 0x2, 0x10, 0x20, 0x100};
    for (uint32_t bit = 27; bit < 32; ++bit)
        EXPECT_EQ(rig.manager->remapVirtualButton(bit), want[bit - 27]) << bit;
    EXPECT_EQ(rig.manager->remapVirtualButton(26), 0u);
    EXPECT_EQ(rig.config.getActionButtonMask(PAD_CONFIG_T::ACTION_ATTACK_W), 0x4u);
    EXPECT_EQ(rig.config.getActionButtonMask(13), 0u);

    // The pointer leads to the live record, so the change takes effect at the next update without
    // installing the hooks again. Ok moves from 0x1 to 0x8, and the old button must then stop
    // driving it.
    record->mButtons[PAD_CONFIG_T::ACTION_OK] = 0x8;
    rig.hold(0, 0x8);
    EXPECT_TRUE(rig.pad(0).mButtons.mData & Vx::cPadButton::kOk) << "the assigned button drives virtual Ok";
    rig.hold(0, 0x1);
    EXPECT_FALSE(rig.pad(0).mButtons.mData & Vx::cPadButton::kOk);
    EXPECT_EQ(rig.config.getActivePadConfig(), record);

    record->mButtons[PAD_CONFIG_T::ACTION_OK] = 0;
    EXPECT_EQ(rig.config.getActionButtonMask(PAD_CONFIG_T::ACTION_OK), 0u) << "an empty mask";

    // This ends the life of the object that record points to, so the pointer must not be used
    // below. With no records left the lookups give null or 0 instead of falling back to defaults.
    rig.config.mPads.clear();
    EXPECT_EQ(rig.config.getActivePadConfig(), nullptr);
    for (uint32_t bit = 27; bit < 32; ++bit) EXPECT_EQ(rig.manager->remapVirtualButton(bit), 0u) << bit;
    EXPECT_EQ(rig.config.getActionButtonMask(PAD_CONFIG_T::ACTION_OK), 0u);
}

// Decide reacts to Ok or AttackW on the frame it goes down, whereas fast forward needs Ok and
// Cancel held together, or a timer speed of at least 4.
TEST(PadConfig, DecideAndFastForward) {
    PadRig rig({{2, "Xbox 360 Pad", kXbox360}});
    rig.hold(0, 0);  // the pad becomes the active one
    const struct {
        uint32_t mHeld;
        bool mbDecide, mbFast;
    } frames[] = {
        {0x1, true, false},    // Ok
        {0x1, false, false},   // still held: not pressed this frame
        {0x4, true, false},    // AttackW
        {0x0, false, false},   //
        {0x10, false, false},  // Prev
        {0x3, true, true},     // Ok and Cancel
        {0x2, false, false},
    };
    // The rows are consecutive frames, and each one's presses are judged against the row before,
    // so reordering them changes the results. The second 0x1 is no press because the first still
    // holds it.
    for (const auto& f : frames) {
        rig.hold(0, f.mHeld);
        EXPECT_EQ(rig.config.isDecidePressed(), f.mbDecide) << std::hex << f.mHeld;
        EXPECT_EQ(rig.config.isFastForward(), f.mbFast) << std::hex << f.mHeld;
    }
    // The last row left only Cancel held, so from here the speed alone decides. The limit itself
    // counts: 4.0 is fast and 3.99999 is not.
    rig.clock.timer.mSpeed.mCurrent = 4.0f;
    EXPECT_TRUE(rig.config.isFastForward());
    rig.clock.timer.mSpeed.mCurrent = 3.99999f;
    EXPECT_FALSE(rig.config.isFastForward());
}

// Assigning gives the action the lowest newly pressed button. If another action of the same group,
// menu or play, had that button, it takes the old one in exchange. Jump going from 0x1 to 0x4
// hands 0x1 to AttackW, while System3 keeps its 0x4 and Ok its 0x1 because they are in the menu
// group.
TEST(PadConfig, AssignButton) {
    FixedTimer clock;
    std::vector<DEVICE_T> none;
    Vx::sPad manager(std::make_unique<FakeInterface>(none));
    sConfig config;
    config.mLanguage = 1;
    CountingHud hud;
    struct Case {
        const char* mName;
        uint32_t mProductId;
        uint8_t mAction;
        // Pressed bits choose the button; held bits can only veto it. A main stick or direction
        // pad bit in mHeld stops the assignment, a sub stick bit doesn't. With 0x840 pressed, 0x40
        // is taken before 0x800.
        uint32_t mPressed, mHeld;
        bool mbResult;
        std::vector<uint32_t> mButtons;  // after
    };
    // Xbox 360 defaults: Ok 1, Cancel 2, System3 4, System4 8, Prev 10, Next 20, Pause 100,
    // AttackW 4, AttackS 8, Skill 2, Jump 1, Cloth 20, Aburadama 10.
    const std::vector<uint32_t> xbox = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100,
                                        0x4, 0x8, 0x2, 0x1, 0x20, 0x10};
    // The list is taken by value, so the shared xbox defaults stay untouched from case to case.
    auto with = [](std::vector<uint32_t> b, std::initializer_list<std::pair<uint8_t, uint32_t>> changes) {
        for (auto [a, m] : changes) b[a] = m;
        return b;
    };
    // Pause is kept apart from the exchange: its button can't be given to another action, and
    // Pause itself accepts only a button that nothing uses. Some masks are refused by model, so
    // 0x100 is turned down on model 2 but accepted on model 3.
    const Case cases[] = {
        {"swap in the play group", kXbox360, PAD_CONFIG_T::ACTION_JUMP, 0x4, 0x4, true,
         with(xbox, {{PAD_CONFIG_T::ACTION_JUMP, 0x4}, {PAD_CONFIG_T::ACTION_ATTACK_W, 0x1}})},
        {"swap in the menu group, shared with the play group", kXbox360, PAD_CONFIG_T::ACTION_OK, 0x8, 0x8,
         true, with(xbox, {{PAD_CONFIG_T::ACTION_OK, 0x8}, {PAD_CONFIG_T::ACTION_SYSTEM4, 0x1}})},
        {"a free button", kXbox360, PAD_CONFIG_T::ACTION_CLOTH, 0x800, 0x800, true,
         with(xbox, {{PAD_CONFIG_T::ACTION_CLOTH, 0x800}})},
        {"the lowest pressed button", kXbox360, PAD_CONFIG_T::ACTION_CLOTH, 0x840, 0x840, true,
         with(xbox, {{PAD_CONFIG_T::ACTION_CLOTH, 0x40}})},
        {"a stick held", kXbox360, PAD_CONFIG_T::ACTION_JUMP, 0x4, 0x4 | (1u << 16), false, xbox},
        {"the direction pad held", kXbox360, PAD_CONFIG_T::ACTION_JUMP, 0x4, 0x4 | (1u << 26), false, xbox},
        {"the sub stick does not stop it", kXbox360, PAD_CONFIG_T::ACTION_CLOTH, 0x800, 0x800 | (1u << 19),
         true, with(xbox, {{PAD_CONFIG_T::ACTION_CLOTH, 0x800}})},
        {"nothing pressed", kXbox360, PAD_CONFIG_T::ACTION_JUMP, 0, 0x4, false, xbox},
        {"only a stick bit pressed", kXbox360, PAD_CONFIG_T::ACTION_JUMP, 1u << 20, 0, false, xbox},
        {"the Pause button", kXbox360, PAD_CONFIG_T::ACTION_JUMP, 0x100, 0x100, false, xbox},
        {"Pause onto a used button", kXbox360, PAD_CONFIG_T::ACTION_PAUSE, 0x4, 0x4, false, xbox},
        {"Pause onto a free button", kXbox360, PAD_CONFIG_T::ACTION_PAUSE, 0x40, 0x40, true,
         with(xbox, {{PAD_CONFIG_T::ACTION_PAUSE, 0x40}})},
        {"model 2 refuses 0x100", kPs4, PAD_CONFIG_T::ACTION_OK, 0x100, 0x100, false, {}},
        {"model 2 refuses 0x1000", kPs4, PAD_CONFIG_T::ACTION_OK, 0x1000, 0x1000, false, {}},
        {"model 3 refuses 0x1000", kSwitch, PAD_CONFIG_T::ACTION_OK, 0x1000, 0x1000, false, {}},
        {"model 3 refuses 0x2000", kSwitch, PAD_CONFIG_T::ACTION_OK, 0x2000, 0x2000, false, {}},
        {"model 3 takes 0x100",
         kSwitch,
         PAD_CONFIG_T::ACTION_OK,
         0x100,
         0x100,
         true,
         {0x100, 0x1, 0x4, 0x8, 0x10, 0x20, 0x200, 0x4, 0x8, 0x2, 0x1, 0x20, 0x10}},
    };
    for (const Case& c : cases) {
        PAD_CONFIG_T record("Pad", c.mProductId);
        const std::vector<uint32_t> before = buttons(record);
        // The merged state is written directly and no update follows, so no device is needed and
        // nothing overwrites these values before assignButton reads them.
        manager.getMerged().mTrigger = c.mPressed;
        manager.getMerged().mData = c.mHeld;
        hud.mCodes.clear();
        EXPECT_EQ(record.assignButton(c.mAction), c.mbResult) << c.mName;
        // No list: unchanged.
        EXPECT_EQ(buttons(record), c.mButtons.empty() ? before : c.mButtons) << c.mName;
        // A successful assignment refreshes the HUD exactly once with code 1; a refused one must
        // not refresh it at all.
        EXPECT_EQ(hud.mCodes, c.mbResult ? std::vector<uint8_t>{1} : std::vector<uint8_t>{}) << c.mName;
    }
}

TEST(PadConfig, KeyboardHookMapsKeysAndMouse) {
    // No devices are listed; the rig is here for its manager and installed hooks, which the
    // keyboard object's update goes through.
    PadRig rig({});
    FedKeys keys;
    Vx::sMouseWindows mouse;
    Vx::cPadObjectKeyboard keyboard;
    constexpr uint32_t L = Vx::sMouse::FLAG_LEFT, R = Vx::sMouse::FLAG_RIGHT, M = Vx::sMouse::FLAG_MIDDLE;
    constexpr uint32_t kMainUp = 1u << 15, kMainDown = 1u << 16, kMainLeft = 1u << 17, kMainRight = 1u << 18;
    constexpr uint32_t kSubUp = 1u << 19, kSubDown = 1u << 20;
    struct Case {
        // The keys of a case are held at the same time. Where they oppose each other, the letter
        // wins over the arrow and page down over page up. Left and right mouse button together
        // give 0x10 rather than the 0x1 and 0x2 they give singly.
        const char* mName;
        std::vector<uint32_t> mKeys;
        uint32_t mMouse;
        uint32_t mData;  // buttons, sticks and direction pad
        // Up is negative y. E and Q set a sub stick bit in the data yet leave this vector at zero,
        // so the bits and the vectors have to be checked separately.
        Vx::Vec2 mMain, mSub;
    };
    const Case cases[] = {
        {"up arrow", {38}, 0, kMainUp, {0, -1}, {}},
        {"down arrow then W", {40, 'W'}, 0, kMainUp, {0, -1}, {}},
        {"up arrow then S", {38, 'S'}, 0, kMainDown, {0, 1}, {}},
        {"right arrow then A", {39, 'A'}, 0, kMainLeft, {-1, 0}, {}},
        {"left arrow then D", {37, 'D'}, 0, kMainRight, {1, 0}, {}},
        {"wheel forward", {}, Vx::sMouse::FLAG_WHEEL_FORWARD, kSubUp, {}, {0, -1}},
        {"page up", {33}, 0, kSubUp, {}, {0, -1}},
        {"wheel back", {}, Vx::sMouse::FLAG_WHEEL_BACK, kSubDown, {}, {0, 1}},
        {"page up then page down", {33, 34}, 0, kSubDown, {}, {0, 1}},
        {"enter", {13}, 0, 0x1, {}, {}},
        {"left button", {}, L, 0x1, {}, {}},
        {"escape", {27}, 0, 0x2, {}, {}},
        {"right button", {}, R, 0x2, {}, {}},
        {"both buttons", {}, L | R, 0x10, {}, {}},
        {"middle button", {}, M, 0x44, {}, {}},
        {"key 1", {'1'}, 0, 0x40, {}, {}},
        {"alt", {18}, 0, 0xA0, {}, {}},
        {"E", {'E'}, 0, 0x204 | kSubDown, {}, {}},
        {"Q", {'Q'}, 0, 0x100 | kSubUp, {}, {}},
        {"tab", {9}, 0, 0x400, {}, {}},
        {"space", {32}, 0, 0x8, {}, {}},
        {"shift", {16}, 0, 0x10, {}, {}},
        {"the built-in keys are not read", {'Z', 'X', 0x68}, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        keys.mVirtualKeys = {c.mKeys.begin(), c.mKeys.end()};
        mouse.mFrameFlags = c.mMouse;
        keyboard.update();
        // Keeps bits 0 to 26. The virtual buttons lie in bits 27 to 31 and are left out of the
        // expected values.
        EXPECT_EQ(keyboard.mButtons.mData & 0x7FFFFFF, c.mData) << c.mName;
        EXPECT_EQ(keyboard.mMain.x, c.mMain.x) << c.mName;
        EXPECT_EQ(keyboard.mMain.y, c.mMain.y) << c.mName;
        EXPECT_EQ(keyboard.mSub.x, c.mSub.x) << c.mName;
        EXPECT_EQ(keyboard.mSub.y, c.mSub.y) << c.mName;
    }

    // Only the keyboard pad, and only while the window is active.
    keys.mVirtualKeys = {13};
    // Type 1 is not the keyboard, so even with Enter held the reading is refused and no button is
    // set.
    FakePad stick(1, "Stick", 0);
    EXPECT_FALSE(rig.config.readKeyboard(stick));
    EXPECT_EQ(stick.mButtons.mData, 0u);
    EXPECT_TRUE(rig.config.readKeyboard(keyboard));
    // Declared only now because it makes the program count as inactive from here on; any earlier
    // and the successful read above would fail.
    InactiveApp app;
    // Clears what the successful read left, so a zero afterwards shows that the refused read wrote
    // nothing.
    keyboard.mButtons.mData = 0;
    EXPECT_FALSE(rig.config.readKeyboard(keyboard));
    EXPECT_EQ(keyboard.mButtons.mData, 0u);
}

TEST(PadConfig, HooksAreRemovedWithTheConfiguration) {
    FixedTimer clock;
    std::vector<DEVICE_T> devices = {{0, "Keyboard", 0}};
    Vx::sPad manager(std::make_unique<FakeInterface>(devices));
    {
        // The inner scope destroys the configuration while the manager lives on, which is the
        // order this test is about.
        sConfig config;
        config.installPadHooks();
        manager.update();
        // Bit 29 is virtual Prev, which the keyboard record assigns to 0x100. The manager's own
        // remap gives 0x40, so the two values show which one is in force.
        EXPECT_EQ(manager.remapVirtualButton(29), 0x100u);
    }
    EXPECT_EQ(manager.remapVirtualButton(29), 0x40u) << "the built-in remap is back";
    Vx::cPadObjectKeyboard keyboard;
    EXPECT_FALSE(manager.callKeyboardHook(keyboard));
    manager.notifyDeviceChange();
    // Runs the enumeration again with the configuration gone. There is nothing to compare: the
    // updates just have to get through without calling into the destroyed object.
    for (int frame = 0; frame < 62; ++frame) manager.update();
}

// The rectangle of an icon in a texture cut into cells 0.1875 wide and high, as left, top, width
// and height. cell(1, 2) is (0.1875, 0.375, 0.1875, 0.1875); the height is one cell in all cases.
Vx::Vec4 cell(float column, float row, float width = 1.0f) {
    return Vx::Vec4(0.1875f * column, 0.1875f * row, 0.1875f * width, 0.1875f);
}

TEST(PadConfig, ButtonIcons) {
    FixedTimer clock;
    std::vector<DEVICE_T> devices = {{2, "Pad", kXbox360}, {0, "Keyboard", 0}};
    Vx::sPad manager(std::make_unique<FakeInterface>(devices));
    sConfig config;
    config.mLanguage = 1;
    const PAD_CONFIG_T xbox("Pad", kXbox360);
    const PAD_CONFIG_T ps4("Pad", kPs4);
    const PAD_CONFIG_T keyboard("Keyboard", 0);
    PAD_CONFIG_T ps4OnBit8 = ps4;
    // Button 0x100 has no icon in the PS4 set, so the lookup has to report failure although the
    // action is assigned.
    ps4OnBit8.mButtons[PAD_CONFIG_T::ACTION_JUMP] = 0x100;
    PAD_CONFIG_T emptyOk = xbox;
    emptyOk.mButtons[PAD_CONFIG_T::ACTION_OK] = 0;
    PAD_CONFIG_T highBits = xbox;
    // Bits 16 and 17 are next to each other on purpose: the first still has a cell, the second has
    // none.
    highBits.mButtons[PAD_CONFIG_T::ACTION_JUMP] = 1u << 16;
    highBits.mButtons[PAD_CONFIG_T::ACTION_CLOTH] = 1u << 17;

    const std::string xboxSet = "Texture/System/PadIconXbox.zktex";
    const std::string ps4Set = "Texture/System/PadIconPS4.zktex";
    const std::string keyboardSet = "Texture/System/PadIconKeyboard.zktex";
    struct Case {
        const char* mName;
        const PAD_CONFIG_T* mRecord;
        // The active device is set apart from the record being asked. The cases pair them so that
        // index 0, the pad, goes with pad records and index 1 with the keyboard's.
        int32_t mActive;
        const char* mIcon;
        bool mbFound;
        std::string mSet;
        Vx::Vec4 mRect;
        // Follows the width in cells: the PS4 Pause icon covers two, so its rectangle is 0.375
        // wide and its scale is 2 by 1.
        Vx::Vec2 mScale;
    };
    const Case cases[] = {
        {"Ok on an Xbox pad", &xbox, 0, "DecideButton", true, xboxSet, cell(1, 1), {1, 1}},
        {"Ok on the keyboard", &keyboard, 1, "DecideButton", true, keyboardSet, cell(2, 0), {1, 1}},
        {"Next on the keyboard", &keyboard, 1, "NextButton", true, keyboardSet, cell(3, 2), {1, 1}},
        {"PS4 bit 8", &ps4OnBit8, 0, "JumpButton", false, "", {}, {}},
        {"PS4 Pause is two cells wide", &ps4, 0, "PauseButton", true, ps4Set, cell(0, 3, 2), {2, 1}},
        {"LStick", &ps4, 0, "LStick", true, ps4Set, cell(0, 0), {1, 1}},
        {"RStick", &xbox, 0, "RStick", true, xboxSet, cell(1, 0), {1, 1}},
        {"Guard shows Cloth", &xbox, 0, "GuardButton", true, xboxSet, cell(1, 2), {1, 1}},
        {"bit 17 has no cell", &highBits, 0, "ClothButton", false, "", {}, {}},
        {"bit 16 is its own cell", &highBits, 0, "JumpButton", true, xboxSet, cell(1, 0), {1, 1}},
        {"an unknown name", &xbox, 0, "FlyButton", false, "", {}, {}},
        {"an empty assignment", &emptyOk, 0, "DecideButton", false, "", {}, {}},
    };
    for (const Case& c : cases) {
        manager.setActiveIndex(c.mActive);
        PAD_CONFIG_T::ICON_T icon;
        ASSERT_EQ(c.mRecord->getButtonIcon(Vx::hashString(c.mIcon), icon), c.mbFound) << c.mName;
        // When no icon is found, the expected texture and rectangle are empty fillers, and the
        // contents of icon are not checked.
        if (!c.mbFound) continue;
        EXPECT_EQ(icon.mTexture, Vx::sTexture::nameToId(c.mSet)) << c.mName;
        EXPECT_FLOAT_EQ(icon.mRect.x, c.mRect.x) << c.mName;
        EXPECT_FLOAT_EQ(icon.mRect.y, c.mRect.y) << c.mName;
        EXPECT_FLOAT_EQ(icon.mRect.z, c.mRect.z) << c.mName;
        EXPECT_FLOAT_EQ(icon.mRect.w, c.mRect.w) << c.mName;
        EXPECT_FLOAT_EQ(icon.mScale.x, c.mScale.x) << c.mName;
        EXPECT_FLOAT_EQ(icon.mScale.y, c.mScale.y) << c.mName;
    }
}

}  // namespace
}  // namespace yoha::test::padconfig
