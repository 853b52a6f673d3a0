// Command group 59 run by assembled HUD scripts against a layout holding one widget of each
// kind. Each row leaves its state on the widgets and its results in r6 and r3, and stops on an
// unknown command behind its body, so every inline word it had was consumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HudScreenSupport.h"
#include "framework/widget/FontTestSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "graphics/sTexture.h"
#include "character/cChrDatabase.h"
#include "hud/iHudPlaneSelector.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/HudScriptHandles.h"
#include "widget/cHudGroup.h"
#include "widget/iHudGauge.h"
#include "widget/iHudTexNum.h"
#include "widget/tHudChoice.h"
#include "widget/tHudFont.h"
#include "widget/tHudGauss.h"
#include "widget/tHudMsgBox.h"
#include "widget/tHudRadarChart.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"
#include "widget/tHudWindow.h"
#include "device/RenderTarget.h"
#include "framework/input/HeldPad.h"

namespace yoha::test {
namespace {

constexpr const char* kPanelPath = "Param/Hud/Test/Widgets.json";
// The mName values have to match kNames, because the prologue looks the widgets up by these names.
// The radar chart's segment count of 5 is what the radar row later relies on for its five entries.
constexpr const char* kPanel = R"({"Hud": [
    {"Class": "Texture", "mName": "Tex"},
    {"Class": "Font", "mName": "Text"},
    {"Class": "Window", "mName": "Win"},
    {"Class": "MsgBox", "mName": "Box"},
    {"Class": "Choice", "mName": "Choice"},
    {"Class": "GaugeRect", "mName": "Gauge"},
    {"Class": "TexNumI", "mName": "Num"},
    {"Class": "VScroll", "mName": "Scroll"},
    {"Class": "RadarChart", "mName": "Radar", "mSegment": 5},
    {"Class": "Gauss", "mName": "Blur"}]})";
// The widgets in registers 10-19, in this order.
constexpr const char* kNames[] = {"Tex", "Text", "Win", "Box", "Choice", "Gauge", "Num", "Scroll", "Radar", "Blur"};
constexpr const char* kDigits = "Hud/Test/Digits.zktex";
constexpr const char* kTexts = "Text/Test/Widget.csvtxt";

// Script registers hold widgets and code positions as addresses widened to 64 bits, so a register
// can be compared with a pointer through this.
uint64_t handleOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}
// Real results sit in a register as the raw bits of a double. They must be reinterpreted and not
// converted, or 10.0 would read as a huge integer.
double asDouble(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// A minimal selector whose state and entry the test sets directly, so that the commands can be
// checked without any menu behind them.
class TestSelector : public iHudPlaneSelector {
public:
    uint8_t getKind() const override { return 3; }
    const void* getCurrentEntry() const override { return mpEntry; }
    void setState(int32_t state) { mState = state; }
    const void* mpEntry = nullptr;
};

// Runs script text against a freshly loaded panel. A test passes a body to run(), or to start()
// when it has to touch registers before the first update, and then reads the widgets and the
// record of thread 1.
class HudWidgetCommandTest : public HudScreenFixture {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }

    void SetUp() override {
        HudScreenFixture::SetUp();
        mSample = std::make_unique<SampleFont>(*mFont);
        // The digit sheet and the text table are put in place before any script runs, since the
        // commands look both up by name. The path of the missing texture is left unregistered on
        // purpose.
        mDigitTexture = texture(kDigits);
        residentTexts(kTexts, {{"Hi", "hi there"}, {"Yo", "yo"}});
        mGroup = loadLayout(kPanelPath, kPanel);
        ASSERT_NE(mGroup, nullptr);
    }
    void TearDown() override {
        // The scripts hold handles to widgets of the layout, so they are destroyed before the base
        // fixture takes the screen down.
        mScripts.clear();
        mSample.reset();
        HudScreenFixture::TearDown();
    }

    template <class T>
    T& w(const char* name) const {
        return widget<T>(*mGroup, name);
    }

    // The prologue finds the panel's widgets by name (registers 10-19), then the body runs
    // and a last instruction the group does not know stops the thread on itself.
    std::string prologue() const {
        std::string text;
        for (size_t i = 0; i < std::size(kNames); ++i) {
            // Each round emits two instructions: the lookup leaves its result in r6, and the copy
            // saves it before the next lookup overwrites r6. For i = 2 that puts "Win" into r12.
            // The group id is written in as a number, so the text is valid only for the layout
            // loaded by SetUp.
            text += "    58.53 #" + std::to_string(mGroup->getId()) + ", \"" + kNames[i] + "\"\n";
            text += "    4.1 r" + std::to_string(10 + i) + ", r6\n";
        }
        return text;
    }
    // Assembles and prepares a script without running it. The body may use r20 and above freely,
    // while r10 to r19 are filled by the prologue.
    tScriptCmdHud& start(const std::string& body, const std::vector<std::string>& strings = {}) {
        const auto result = yoha::tools::assembleVxs(".script 1 16 16\n" + prologue() + body + "\nend: 59.103\n");
        EXPECT_TRUE(result.ok()) << result.errorText();
        // Replaced on every call, so stoppedAtEnd() is right only for the script started last.
        mEnd = result.label("end");
        // The fixture keeps the script alive until TearDown, so the reference returned here and
        // pointers into its thread record stay usable for the whole test.
        mScripts.push_back(std::make_unique<tScriptCmdHud>(result.mImage, "Hud.vxs", 1, nullptr));
        tScriptCmdHud& script = *mScripts.back();
        // With a fixed step of 1.0 the results do not depend on how fast the test runs.
        script.setFixedDelta(1.0f);
        // The strings become the script's text arguments, which a body fetches by index with
        // 58.31.
        script.setArguments({}, {}, strings);
        return script;
    }
    tScriptCmdHud& run(const std::string& body, const std::vector<std::string>& strings = {}) {
        tScriptCmdHud& script = start(body, strings);
        script.updateA();
        return script;
    }
    // The address at which thread 1 goes on at its next update. A command that waits leaves its
    // own address here.
    uint64_t resume(tScriptCmdHud& script) const { return script.getThreadRecord(1)[Vx::tScript::REG_RESUME]; }
    uint64_t at(tScriptCmdHud& script, uint32_t offset) const { return handleOf(script.getImage() + offset); }
    // A command that consumed too few or too many inline words would send the thread off the
    // instruction stream, and it would not come to rest on this address.
    bool stoppedAtEnd(tScriptCmdHud& script) const { return resume(script) == at(script, mEnd); }

    std::unique_ptr<SampleFont> mSample;
    Vx::cTexture* mDigitTexture = nullptr;
    Vx::cHudGroup* mGroup = nullptr;
    std::vector<std::unique_ptr<tScriptCmdHud>> mScripts;
    uint32_t mEnd = 0;
};

// One row of the command table. mBefore is optional and runs before the script, for state that no
// command of the row sets. mCheck gets the register record of thread 1 after the run.
struct ROW_T {
    const char* mKind;
    std::string mBody;
    std::function<void(const uint64_t* record)> mCheck;
    std::function<void()> mBefore = {};
};

// All rows share the widgets of one layout and run in order, so a row sees what earlier rows left
// behind. The title font must not exist before the windows row, the open-choice row uses the
// answers added just before it, and the gauge stays in wrap mode once set. Moving or inserting
// rows can break such checks.
TEST_F(HudWidgetCommandTest, TheCommandsLeaveTheirStateAndResults) {
    auto& tex = w<Vx::tHudTexture>("Tex");
    auto& text = w<Vx::tHudFont>("Text");
    auto& win = w<Vx::tHudWindow>("Win");
    auto& box = w<Vx::tHudMsgBox>("Box");
    auto& choice = w<Vx::tHudChoice>("Choice");
    auto& gauge = w<Vx::tHudGaugeRect>("Gauge");
    auto& num = w<Vx::tHudTexNumI>("Num");
    auto& scroll = w<Vx::tHudVScroll>("Scroll");
    auto& radar = w<Vx::tHudRadarChart>("Radar");
    auto& blur = w<Vx::tHudGauss>("Blur");
    // The id form of the command takes a number, so the hashed name is spliced into the script
    // text as decimal digits.
    const std::string digitId = std::to_string(Vx::sTexture::nameToId(kDigits));
    // Indices matter: 58.31 #0 yields the texture path, #1 the table path and #2 the code "Yo".
    const std::vector<std::string> strings = {kDigits, kTexts, "Yo"};
    const ROW_T rows[] = {
        {"textures and sizes", R"(
    59.0 r10, "Hud/Test/Digits.zktex", $1.0, $2.0, $3.0, $4.0, $50.0, $60.0   ; hudTex_setTexture
    59.4 r10, "Hud/Test/Digits.zktex", $5.0, $6.0, $7.0, $8.0               ; hudTex_setTexture1
    59.5 r10, "Hud/Test/Missing.zktex", $9.0, $9.0, $9.0, $9.0              ; not registered
    59.0 r16, "Hud/Test/Missing.zktex", $1.0, $2.0, $3.0, $4.0, $70.0, $80.0
    59.2 r13, #)" + digitId + R"(, $0.5, $0.5, $0.5, $0.5, $10.0, $20.0      ; hudTex_setTextureId
    58.31 #0
    59.1 r15, r6, $0.25, $0.25, $0.25, $0.25, $30.0, $40.0                   ; hudTex_setTextureR
)",
         [&](const uint64_t*) {
             // The inline reals are u, v, width and height of the rectangle, followed by the
             // widget's size. The values 1 to 4 differ so that swapped fields would show up.
             const auto& base = tex.mLayers[0];
             EXPECT_NE(base.mpView, nullptr);
             EXPECT_EQ(base.mIds[0], mDigitTexture->getId());
             EXPECT_EQ(base.mTU.mCurrent, 1.0f);
             EXPECT_EQ(base.mTH.mCurrent, 4.0f);
             // The setter writes the value at once and leaves no easing running on it.
             EXPECT_FALSE(base.mTU.isActive());
             EXPECT_EQ(tex.mWidth, 50.0f);
             EXPECT_EQ(tex.mHeight, 60.0f);
             EXPECT_EQ(tex.mLayers[1].mTV.mCurrent, 6.0f);
             EXPECT_EQ(tex.mLayers[1].mTH.mCurrent, 8.0f);
             // The second texture command named a missing sheet, so its 9.0 values must not reach
             // this layer.
             EXPECT_FALSE(tex.mLayers[2].isUsed());
             EXPECT_EQ(tex.mLayers[2].mTU.mCurrent, 0.0f) << "an unknown texture changes nothing";
             EXPECT_FALSE(num.mLayers[0].isUsed());
             EXPECT_EQ(num.mLayers[0].mTU.mCurrent, 0.0f);
             // The rectangle and the size are handled apart: a missing texture leaves the layer
             // alone, but the widget still becomes 70 x 80.
             EXPECT_EQ(num.mWidth, 70.0f) << "sized although the texture is unknown";
             EXPECT_EQ(num.mHeight, 80.0f);
             // The box got its sheet through the numeric id, which has to lead to the same texture
             // as the name.
             EXPECT_EQ(box.mLayers[0].mIds[0], mDigitTexture->getId());
             EXPECT_EQ(box.mLayers[0].mTW.mCurrent, 0.5f);
             EXPECT_EQ(gauge.mLayers[0].mIds[0], mDigitTexture->getId()) << "named by a text operand";
             EXPECT_EQ(gauge.mWidth, 30.0f);
         }},
        {"rectangles and the base layer's switch", R"(
    59.6 r10, $0.25, $0.5                   ; hudTex_setUW
    59.7 r10, $0.125, $0.75                 ; hudTex_setVH
    59.8 r10, $1, $10, $0, $0.0, $1.0       ; hudTex_easeU
    59.9 r10, $1, $10, $0, $0.0, $0.125     ; hudTex_easeV: there already
    59.11 r10, $1, $10, $0, $0.0, $2.0, $3.0 ; hudTex_easeUV1
    59.24 r10, #0                           ; hudTex_setEnable
    59.24 r16, #0
    59.24 r16, #5
)",
         [&](const uint64_t*) {
             const auto& base = tex.mLayers[0];
             // The easing starts from the 0.25 that setUW wrote just before, not from the 1.0 the
             // previous row left in the layer.
             EXPECT_TRUE(base.mTU.isActive());
             EXPECT_EQ(base.mTU.mStart, 0.25f);
             EXPECT_EQ(base.mTU.mEnd, 1.0f);
             EXPECT_EQ(base.mTW.mCurrent, 0.5f);
             EXPECT_FALSE(base.mTV.isActive()) << "at its target the easing only stops";
             EXPECT_EQ(base.mTV.mCurrent, 0.125f);
             EXPECT_EQ(base.mTH.mCurrent, 0.75f);
             // This easing goes to the second layer, while the base layer keeps its own targets.
             EXPECT_EQ(tex.mLayers[1].mTU.mEnd, 2.0f);
             EXPECT_EQ(tex.mLayers[1].mTV.mEnd, 3.0f);
             // The bit reads opposite to the operand: it is 1 after #0, and 0 on the number widget
             // where #5 came last.
             EXPECT_EQ(tex.mLayers[0].mFlags & 1u, 1u);
             EXPECT_EQ(num.mLayers[0].mFlags & 1u, 0u);
         }},
        {"font texts and settings", R"(
    59.15 r11, "Hello"                      ; hudFont_setText
    59.19 r11, "<"                          ; hudFont_setPrefix
    59.20 r11, ">"                          ; hudFont_setSuffix
    59.21 r11, $2.0                         ; hudFont_startType
    59.22 r11, $1.5                         ; hudFont_setCrRate
    59.23 r11, $7                           ; hudFont_setCrRuby
    59.26 r11, #2                           ; hudFont_setFontKind
    59.27 r11, $0xFF102030                  ; hudFont_setOutlineColor
    59.28 r11, $1, $10, $0, $0.0, $0xFF405060   ; hudFont_easeOutlineColor
)",
         [&](const uint64_t*) {
             EXPECT_EQ(text.getText(), "Hello");
             // Asserted rather than expected, because the next line dereferences the pointer.
             ASSERT_NE(text.getPrefix(), nullptr);
             EXPECT_EQ(*text.getPrefix(), "<");
             EXPECT_EQ(*text.getSuffix(), ">");
             // Starting to type does two things: it rewinds the reveal position to 0 and stores
             // the speed.
             EXPECT_EQ(text.mRevealPos, 0.0f);
             EXPECT_EQ(text.mScrollSpd, 2.0f);
             EXPECT_EQ(text.mCrRate, 1.5f);
             // The inline word was 7; the setting is stored as a plain 0 or 1.
             EXPECT_EQ(text.mCrRuby, 1);
             EXPECT_EQ(text.mFontKind, 2);
             EXPECT_TRUE(text.mOutlineColor.isActive());
             // The colour set one command earlier is the start, so the easing begins from what the
             // text shows at that moment.
             EXPECT_EQ(text.mOutlineColor.mStart.value, 0xFF102030u);
             EXPECT_EQ(text.mOutlineColor.mEnd.value, 0xFF405060u);
         }},
        {"regions", R"(
    59.29 r11, #100                         ; hudFont_setRegionWidth
    59.30 r11, #50                          ; hudFont_setRegionHeight
    59.29 r11, #0
)",
         [&](const uint64_t*) {
             // Giving the region a width stores the x scale of 2 and giving it a height stores the
             // y scale of 3. Setting the width back to 0 then resets only the x part to 1, and the
             // height with its stored scale stays.
             EXPECT_EQ(text.mRegionWidth, 0);
             EXPECT_EQ(text.mRegionHeight, 50);
             EXPECT_EQ(text.mRegionOriginScale.x, 1.0f) << "back to 1 with the region gone";
             EXPECT_EQ(text.mRegionOriginScale.y, 3.0f) << "the y scale when the region came";
         },
         [&] {
             // The two scales differ from each other and from 1, so a mixed-up axis or an
             // untouched default cannot pass.
             text.mScale[0].setValue(2.0f);
             text.mScale[1].setValue(3.0f);
         }},
        {"windows and message boxes", R"(
    59.32 r12                               ; hudWin_getTitleFontR: none yet
    4.1 r20, r6
    59.31 r12                               ; hudWin_getTitleFont
    4.1 r21, r6
    59.32 r12
    4.1 r22, r6
    59.33 r13                               ; hudMsg_getTextFont
    4.1 r23, r6
    59.34 r13, "Hello"                      ; hudMsg_setText
    59.36 r13, " world"                     ; hudMsg_addText
    59.40 r13                               ; hudMsg_getSubFont
    4.1 r24, r6
    59.40 r13
)",
         [&](const uint64_t* r) {
             // The R form only looks: it stores 0 while there is no title font. The plain form
             // creates one, and after that both return the same handle.
             EXPECT_EQ(r[20], 0u);
             ASSERT_NE(win.getTitleFont(), nullptr);
             EXPECT_NE(win.getTitleTexture(), nullptr);
             EXPECT_EQ(r[21], handleOf(win.getTitleFont()));
             EXPECT_EQ(r[22], r[21]);
             ASSERT_NE(box.getTextWidget(), nullptr);
             EXPECT_EQ(r[23], handleOf(box.getTextWidget()));
             // The add command appends to the text already set, without a separator: "Hello" + "
             // world".
             EXPECT_EQ(box.getTextWidget()->getText(), "Hello world");
             const Vx::tHudFont* sub = box.getDecideIcon();
             ASSERT_NE(sub, nullptr);
             EXPECT_EQ(r[24], handleOf(sub));
             // The second 59.40 left its handle in r6, and it must equal the one saved in r24 from
             // the first call.
             EXPECT_EQ(r[6], r[24]) << "made once";
             // The new child is placed one below the box's own draw priority and is parented to
             // it, so its place follows from the box.
             EXPECT_EQ(sub->DrawPriority, box.DrawPriority - 1);
             EXPECT_EQ(sub->mAttachPlace, 8);
             EXPECT_EQ(sub->getParent(), &box);
         }},
        {"message texts from tables, the second child set and killed", R"(
    59.37 r13, "Text/Test/Widget.csvtxt", "Hi"  ; hudMsg_setCsvText
    59.39 r13, "Text/Test/Widget.csvtxt", "Yo"  ; hudMsg_addCsvText
    59.40 r13
    4.1 r20, r6
    59.41 r13                               ; hudMsg_killSubFont
    59.80 r13, r11                          ; hudMsg_setSubFont
)",
         [&](const uint64_t* r) {
             // Table texts set and append like literal ones: "Hi" yields "hi there", then "Yo"
             // adds "yo".
             EXPECT_EQ(box.getTextWidget()->getText(), "hi thereyo");
             auto* killed = Vx::findHudScriptHandle(r[20]);
             // A killed widget may still be listed until its task is removed, so both outcomes
             // count: the handle is no longer found, or it is found in a dying state.
             EXPECT_TRUE(killed == nullptr || killed->getState() >= Vx::Task::STATE_DYING);
             // From here on the box's second child is the layout's own text widget and no longer
             // one the box made.
             EXPECT_EQ(box.getDecideIcon(), &text);
         }},
        {"CSV texts", R"(
    59.17 r11, "Text/Test/Widget.csvtxt", "Hi"  ; hudFont_setCsvText
    59.33 r13
    4.1 r21, r6
    58.31 #1
    4.1 r20, r6
    58.31 #2
    59.18 r21, r20, r6                          ; hudFont_setCsvTextR
    59.31 r12
    4.1 r22, r6
    59.15 r22, "title"
    59.17 r22, "Text/Test/Widget.csvtxt", ""    ; an empty code: an empty text
)",
         [&](const uint64_t*) {
             EXPECT_EQ(text.getText(), "hi there");
             // The widget remembers the code as well as the resolved text.
             EXPECT_EQ(text.mCsvCode, "Hi");
             // Here the target, the path and the code all came from registers, with the last two
             // fetched from the string arguments.
             EXPECT_EQ(box.getTextWidget()->getText(), "yo");
             // The title held "title" first, so the empty result shows that an empty code replaces
             // the text and does not leave it alone.
             EXPECT_EQ(win.getTitleFont()->getText(), "");
         }},
        {"texture numbers", R"(
    59.42 r16, "Hud/Test/Digits.zktex", $0.0, $0.5, $0.25, $0.5, $0x104, $0x1FF   ; hudNum_setTexture
    59.42 r16, "Hud/Test/Missing.zktex", $1.0, $1.0, $1.0, $1.0, $1, $1
    59.43 r16, #4.0                         ; hudNum_setSpacing
    59.44 r16, #1234                        ; hudNum_setValue
)",
         [&](const uint64_t*) {
             // The second command names a missing sheet. Neither its texture nor its 1.0 values
             // may replace what the first one set.
             EXPECT_EQ(num.getDigitTexture(), mDigitTexture);
             const auto& layout = num.getDigitLayout();
             EXPECT_EQ(layout.mOrigin.y, 0.5f);
             EXPECT_EQ(layout.mCell.x, 0.25f);
             // 0x104 is cut to its low byte, 4. The last word, 0x1FF, is cut in the same way to
             // 0xFF.
             EXPECT_EQ(layout.mColumns, 4) << "the low byte";
             EXPECT_EQ(layout.mKind, 2);
             EXPECT_EQ(layout.mUserByte, 0xFF);
             EXPECT_EQ(layout.mReserved[0], 1);
             EXPECT_EQ(layout.mReserved[1], 0);
             EXPECT_EQ(num.mSpacing, 4.0f);
             EXPECT_EQ(num.mValue, 1234);
         }},
        {"gauges clamp", R"(
    59.47 r15, #0.0, #10.0                  ; hudGauge_setRange
    59.46 r15, #12.5                        ; hudGauge_setValue
    59.45 r15                               ; hudGauge_getValue
    4.1 r20, r6
    59.48 r15, #0.5                         ; hudGauge_setDisplay
    59.49 r15, $1, $10, $0, $0.0, $1.0      ; hudGauge_easeDisplay
    59.50 r15                               ; hudGauge_getChildA
    4.1 r21, r6
    59.51 r15                               ; hudGauge_getChildB
)",
         [&](const uint64_t* r) {
             EXPECT_EQ(gauge.mValue.mMax, 10.0f);
             // The value 12.5 lies above the range 0 to 10 and is stored as the limit, 10. The
             // range has to be set before the value for this to happen.
             EXPECT_EQ(asDouble(r[20]), 10.0);
             // Set to 0.5 first, then eased to 1.0, so the easing has a known start.
             EXPECT_EQ(gauge.mFillFactor.mStart, 0.5f);
             EXPECT_EQ(gauge.mFillFactor.mEnd, 1.0f);
             EXPECT_EQ(r[21], handleOf(gauge.getBar()));
             EXPECT_NE(r[21], 0u);
             EXPECT_EQ(r[6], handleOf(gauge.getOverlay()));
             // The getter leaves the handle in r3 as well as in r6.
             EXPECT_EQ(r[3], r[6]);
         }},
        {"gauges wrap", R"(
    59.47 r15, #0.0, #10.0
    59.46 r15, #-1.0
    59.45 r15
    4.1 r20, r6
    59.46 r15, #11.0
    59.45 r15
)",
         [&](const uint64_t* r) {
             // Wrapping jumps to the opposite limit and does not carry the excess over: -1 becomes
             // 10 and not 9, and 11 becomes 0 and not 1.
             EXPECT_EQ(asDouble(r[20]), 10.0) << "below the range: the maximum";
             EXPECT_EQ(asDouble(r[6]), 0.0) << "above it: the minimum";
         },
         [&] { gauge.mValue.mMode = Vx::cRangeNow<float>::Wrap; }},
        {"choice answers", R"(
    59.57 r14                               ; hudChoice_addAnswer
    4.1 r20, r6
    59.58 r14, #77                          ; hudChoice_addAnswerId
    4.1 r21, r6
    59.56 r14                               ; hudChoice_getAnswerCount
    4.1 r22, r6
    59.64 r14, #1, #5                       ; hudChoice_setSound
    59.64 r14, #2, #6
    59.64 r14, #-1, #6
    59.66 r14, #0, #9                       ; hudChoice_setUserId
    59.66 r14, #2, #9
    59.65 r14, #0                           ; hudChoice_getUserId
    4.1 r23, r6
    59.65 r14, #2
    4.1 r24, r6
    59.67 r14, #77                          ; hudChoice_findUserId
    4.1 r25, r6
    59.67 r14, #78
    4.1 r26, r6
    59.62 r14, #3                           ; hudChoice_setNoCancel
    59.52 r14, #0x105                       ; hudChoice_setCursorPreset
    59.54 r14, #1                           ; hudChoice_setCursor
    59.55 r14                               ; hudChoice_getCursorHud
    4.1 r27, r6
    59.53 r14                               ; hudChoice_getCursor
)",
         [&](const uint64_t* r) {
             // Asserted first, because the checks below dereference answers 0 and 1.
             ASSERT_EQ(choice.getAnswerCount(), 2u);
             const Vx::tHudFont* first = choice.getAnswer(0)->mpWidget;
             EXPECT_EQ(r[20], handleOf(first));
             EXPECT_EQ(first->mAttachPlace, 1);
             EXPECT_EQ(first->mAlign, 1);
             EXPECT_EQ(r[21], handleOf(choice.getAnswer(1)->mpWidget));
             EXPECT_EQ(r[22], 2u);
             // Index 1 is the last valid one with two answers. The calls with 2 and -1 must change
             // nothing, which is why answer 0 still has the default sound.
             EXPECT_EQ(choice.getAnswer(1)->mSound, 5);
             EXPECT_EQ(choice.getAnswer(0)->mSound, Vx::tHudChoice::kSoundDecide);
             EXPECT_EQ(r[23], 9u);
             EXPECT_EQ(r[24], 0u) << "past the answers";
             // The lookup by user id returns the widget of the answer that was added with 77,
             // while the unknown id 78 gives 0.
             EXPECT_EQ(r[25], r[21]);
             EXPECT_EQ(r[26], 0u);
             // Any operand other than 0 counts as on: the 3 is stored as 1.
             EXPECT_EQ(choice.mCancelDisabled, 1);
             // Only the low byte is kept: 0x105 becomes 5.
             EXPECT_EQ(choice.mSelectPreset, 5);
             EXPECT_EQ(choice.mCursor, 1);
             EXPECT_EQ(r[27], handleOf(choice.getHighlight()));
             EXPECT_EQ(r[6], 1u);
             EXPECT_EQ(r[3], 1u);
             // Just the messages since this row's mark() are searched. The text gives the index
             // asked for and the last valid index, so with two answers it ends in "/1".
             const std::string log = logSinceMark();
             EXPECT_TRUE(contains(log, "hudChoice_setSound: Answer index overflow 2/1")) << log;
             EXPECT_TRUE(contains(log, "hudChoice_setSound: Answer index overflow -1/1"));
             EXPECT_TRUE(contains(log, "hudChoice_setUserId: Answer index overflow 2/1"));
             EXPECT_TRUE(contains(log, "hudChoice_getUserId: Answer index overflow 2/1"));
         }},
        {"an open choice's state", R"(
    59.59 r14                               ; hudChoice_isMoved
    4.1 r20, r3
    59.60 r14                               ; hudChoice_isDecided
    4.1 r21, r3
    4.1 r3, #9
    59.63 r14                               ; hudChoice_isCancelled
)",
         [&](const uint64_t* r) {
             EXPECT_EQ(r[20], 0u);
             EXPECT_EQ(r[21], 0u);
             // r3 was set to 9 beforehand, so the 0 must have been written by the cancel query and
             // is not left over from the one before it.
             EXPECT_EQ(r[3], 0u);
         }},
        {"scroll texts", R"(
    59.70 r17, "one\ntwo\nthree", "skipped" ; hudScroll_setText
    59.72 r17, #5.0                         ; hudScroll_setPos
    59.71 r17                               ; hudScroll_getPos
)",
         [&](const uint64_t* r) {
             // The line breaks in the first string split it into three rows; the second string
             // adds none.
             EXPECT_EQ(scroll.getRows().size(), 3u);
             EXPECT_EQ(asDouble(r[6]), 5.0);
         }},
        {"scroll texts cleared", R"(
    59.70 r17, "one", ""
    59.69 r17                               ; hudScroll_clear
)",
         [&](const uint64_t*) {
             EXPECT_TRUE(scroll.getRows().empty());
             // Clearing resets the scroll offset along with the rows, so a new text would start at
             // its top.
             EXPECT_EQ(scroll.mScrollOffset, 0.0f);
         }},
        {"radar charts", R"(
    59.74 r18, $0, $1, $0xFF00FF00                          ; hudRadar_setValue
    59.75 r18, $1, $0, $1, $10, $0, $0.0, $0xFF0000FF       ; hudRadar_easeValue
    59.76 r18, $1, $0.5                                     ; hudRadar_setGraph
    59.77 r18, $0, $1, $10, $0, $0.0, $0.25                 ; hudRadar_easeGraph
    59.78 r18, $0, $2, $-3                                  ; hudRadar_setEntry
    59.78 r18, $0, $9, $4                                   ; past the axes
    59.74 r18, $2, $0, $0x12345678                          ; past the graphs
    59.74 r18, $0, $4, $0x12345678                          ; past the colours
)",
         [&](const uint64_t*) {
             const auto& g0 = radar.getGraph(0);
             const auto& g1 = radar.getGraph(1);
             EXPECT_EQ(g0.mColor[1].mCurrent.value, 0xFF00FF00u);
             // A set value arrives at once, while the eased colour of the other graph below is
             // still on its way.
             EXPECT_FALSE(g0.mColor[1].isActive());
             EXPECT_TRUE(g1.mColor[0].isActive());
             EXPECT_EQ(g1.mColor[0].mEnd.value, 0xFF0000FFu);
             EXPECT_EQ(g1.mScale.mCurrent, 0.5f);
             EXPECT_TRUE(g0.mScale.isActive());
             EXPECT_EQ(g0.mScale.mEnd, 0.25f);
             // One entry per axis: the layout asked for 5 segments. The call with entry 9 must not
             // make the list grow.
             ASSERT_EQ(g0.mValues.size(), 5u);
             EXPECT_EQ(g0.mValues[2].mHueShift, -3);
             // 0x12345678 was sent to graph 2 and to colour 4, which are both one past the end.
             // Finding it in any slot would mean that an index was wrapped or clamped instead of
             // rejected.
             for (const auto& graph : {&g0, &g1}) {
                 for (const auto& colour : graph->mColor) EXPECT_NE(colour.mCurrent.value, 0x12345678u);
             }
         }},
        {"blur panels", R"(
    59.81 r19, #0.5                         ; hudGauss_setDispersion
    59.82 r19, $1, $10, $0, $0.0, $2.0      ; hudGauss_easeDispersion
    59.79 r19, $64, $0x10020                ; hudGauss_setTargetSize: 16 bits each
)",
         [&](const uint64_t*) {
             // As with the other easings, the value set just before serves as the start.
             EXPECT_EQ(blur.mDispersion.mStart, 0.5f);
             EXPECT_EQ(blur.mDispersion.mEnd, 2.0f);
             ASSERT_NE(blur.getImageTarget(), nullptr);
             EXPECT_EQ(blur.getImageTarget()->getData()->getWidth(), 64);
             // Only the low 16 bits count as the height: 0x10020 becomes 0x20, which is 32. Both
             // targets get the same size.
             EXPECT_EQ(blur.getImageTarget()->getData()->getHeight(), 32);
             EXPECT_EQ(blur.getWorkTarget()->getData()->getHeight(), 32);
         }},
    };
    // mBefore runs ahead of mark(), so anything it logs is not counted as output of the row's
    // script.
    for (const ROW_T& row : rows) {
        SCOPED_TRACE(row.mKind);
        if (row.mBefore) row.mBefore();
        mark();
        tScriptCmdHud& script = run(row.mBody, strings);
        // Checked before the row's own results: if the inline data was misread, later commands ran
        // on wrong words and the other failures of the row only follow from that.
        EXPECT_TRUE(stoppedAtEnd(script)) << "inline data consumed exactly";
        row.mCheck(script.getThreadRecord(1));
    }
}

// Value 407 on a sheet of 5 columns of 32 x 32 cells at (8, 16): the cell of one place.
TEST_F(HudWidgetCommandTest, DigitCellsShowOnePlaceOfTheValue) {
    struct CASE_T {
        int command;
        uint32_t value;
        int place;
        float u;
        float v;
        bool hidden;
    };
    // Place 1 is the last decimal digit. The digit gives column digit % 5 and row digit / 5, so
    // the 7 of 407 sits in column 2, row 1: u = 2 * 32 + 8 = 72 and v = 1 * 32 + 16 = 48. Command
    // 14 hides the widget for a place in front of the number, where 13 shows cell 0 instead.
    const CASE_T cases[] = {
        {13, 407, 1, 2 * 32 + 8, 32 + 16, false},  // digit 7: column 2, row 1
        {13, 407, 2, 8, 16, false},                // digit 0
        {13, 407, 3, 4 * 32 + 8, 16, false},       // digit 4
        {14, 7, 2, 0, 0, true},                    // a leading zero hides, nothing else changes
        {13, 7, 2, 8, 16, false},                  // shown: cell 0
        {13, 0, 3, 8, 16, false},                  // value 0: the base
    };
    auto& tex = w<Vx::tHudTexture>("Tex");
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " " + std::to_string(c.value) + " place " + std::to_string(c.place));
        // Starting hidden shows that a drawn digit also makes the widget visible again. The zeroed
        // u and v show in the leading-zero case that the cell was left alone.
        tex.mHudF = Vx::tHudBase::HUDF_HIDE;
        tex.mLayers[0].mTU.setValue(0.0f);
        tex.mLayers[0].mTV.setValue(0.0f);
        // The cell size is taken from the layer's width and height, so both are set to 32 first.
        // The words behind the command are the value, the place, the columns and the origin of the
        // sheet.
        tScriptCmdHud& script = run("    59.6 r10, $0.0, $32.0\n    59.7 r10, $0.0, $32.0\n    59." +
                                    std::to_string(c.command) + " r10, $" + std::to_string(c.value) + ", $" +
                                    std::to_string(c.place) + ", $5, $8.0, $16.0\n");
        EXPECT_TRUE(stoppedAtEnd(script));
        EXPECT_EQ(hidden(tex), c.hidden);
        EXPECT_EQ(tex.mLayers[0].mTU.mCurrent, c.u);
        EXPECT_EQ(tex.mLayers[0].mTV.mCurrent, c.v);
    }
}

// The wait stays on its instruction while the box's text types, and moves on behind its two
// words once the text (and the hold after it) is out, at once for a text that does not type,
// and at once on a skip button when skipping is allowed.
TEST_F(HudWidgetCommandTest, WaitingForTextHoldsTheThreadWhileTheTextTypes) {
    auto& box = w<Vx::tHudMsgBox>("Box");
    struct CASE_T {
        const char* kind;
        float speed;
        int hold;
        int skip;
        uint32_t pressed;
        float position;  // the reveal position after the first frame
        bool waits;
    };
    // "Hi" has 2 characters. The hold is counted on top of them, so with a hold of 3 at speed 1
    // the wait ends once the position reaches 2 + 3 = 5: at 4 it still holds, at 7 it is over. At
    // speed 0 the text does not type, so the hold does not apply either.
    const CASE_T cases[] = {
        {"typing", 1.0f, 0, 0, 0, 0.0f, true},
        {"typed", 1.0f, 0, 0, 0, 2.0f, false},
        {"held after the text", 1.0f, 3, 0, 0, 4.0f, true},
        {"hold over", 1.0f, 3, 0, 0, 7.0f, false},
        {"a text that does not type", 0.0f, 3, 0, 0, 0.0f, false},
        {"skipped", 1.0f, 3, 1, Vx::cPadButton::kOk, 0.0f, false},
        {"skip button without the skip flag", 1.0f, 0, 0, Vx::cPadButton::kOk, 0.0f, true},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.kind);
        // A button left over from an earlier case could end the wait on its first frame.
        mPads->getMerged().mTrigger = 0;
        tScriptCmdHud& script = start(R"(
    59.34 r13, "Hi"
    59.33 r13
    59.21 r6, $)" + std::to_string(c.speed) + R"(
    wait: 59.25 r13, $)" + std::to_string(c.hold) + ", $" + std::to_string(c.skip) + "\n");
        // First frame: up to the wait, with the text rewound.
        script.updateA();
        Vx::tHudFont* font = box.getTextWidget();
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->getCharCount(), 2u);
        // A wait that is over at once lets the script run through to its end in a single update.
        // That is right only for cases that expect no waiting, and nothing is left to step for
        // them.
        if (resume(script) == at(script, mEnd)) {
            EXPECT_FALSE(c.waits) << "done on the first frame";
            continue;
        }
        const uint64_t waitAt = resume(script);
        // Only the script is updated in this test, so the reveal position is written by hand to
        // stand for the frames in between.
        font->mRevealPos = c.position;
        mPads->getMerged().mTrigger = c.pressed;
        script.updateA();
        if (c.waits) {
            // The command stores its own address again, so it is run afresh each frame and reads
            // the current position and buttons.
            EXPECT_EQ(resume(script), waitAt) << "the same command next frame";
        } else {
            EXPECT_TRUE(stoppedAtEnd(script)) << "behind its two inline words";
        }
    }
}

// The jump table behind 61: the decided answer's entry, when not 0, is the target.
TEST_F(HudWidgetCommandTest, TheChoiceJumpsByTheDecidedAnswer) {
    struct CASE_T {
        const char* kind;
        bool decide;
        uint8_t cursor;
        const char* table;
        const char* landsOn;  // label, or null: the run ended there
    };
    // The first table word is the number of entries, and the entries follow in the order of the
    // answers. With "$3, $0, @yes, $0" cursor 1 goes to yes, while cursor 2 finds 0 and falls
    // through to the instruction behind the table. The open case has to come first, because the
    // choice stays decided for the rows after it.
    const CASE_T cases[] = {
        {"open", false, 1, "$3, $0, @yes, $0", "next"},
        {"decided on a 0 entry", true, 2, "$3, $0, @yes, $0", "next"},
        {"decided", true, 1, "$3, $0, @yes, $0", "yes"},
        {"the cursor past the table", true, 1, "$1, @yes", "next"},
        {"a target outside the image", true, 1, "$2, $0, $0x7FFFFFF0", nullptr},
    };
    auto& choice = w<Vx::tHudChoice>("Choice");
    // Three answers make the cursors 1 and 2 used below valid positions.
    choice.addAnswer();
    choice.addAnswer();
    choice.addAnswer();
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.kind);
        choice.mCursor = c.cursor;
        // The choice is shared by all cases and is decided only once. Later cases just move the
        // cursor, which the jump reads when it runs.
        if (c.decide && choice.getResult() == Vx::tHudChoice::RESULT_OPEN) {
            mPads->getMerged().mTrigger = Vx::tHudChoice::kDecide;
            const uint8_t cursor = choice.mCursor;
            choice.updateA();
            mPads->getMerged().mTrigger = 0;
            // The update that takes the button may also move the cursor, so the case's own value
            // is put back before the jump reads it.
            choice.mCursor = cursor;
            ASSERT_EQ(choice.getResult(), Vx::tHudChoice::RESULT_DECIDED);
        }
        // Assembled here and not through start(), because two landing points are needed: one
        // directly behind the table and one only a jump can reach. Both hold the thread on
        // themselves.
        const auto result = yoha::tools::assembleVxs(".script 1 16 16\n" + prologue() +
                                                     "    59.61 r14, " + c.table + "\n" +
                                                     "next: 59.103\nyes: 59.103\n");
        ASSERT_TRUE(result.ok()) << result.errorText();
        mScripts.push_back(std::make_unique<tScriptCmdHud>(result.mImage, "Hud.vxs", 1, nullptr));
        tScriptCmdHud& script = *mScripts.back();
        script.updateA();
        if (c.landsOn) {
            EXPECT_EQ(resume(script), at(script, result.label(c.landsOn)));
        } else {
            // A target outside the image must neither be followed nor treated as a fall through,
            // so the thread may rest on neither label.
            EXPECT_NE(resume(script), at(script, result.label("next")));
            EXPECT_NE(resume(script), at(script, result.label("yes")));
        }
    }
}

// Null, made-up and wrong-kind widget operands reach nothing: results are 0. Past the table
// the command holds the thread on itself.
TEST_F(HudWidgetCommandTest, OperandsThatNameNoWidgetOfTheKindStoreZero) {
    tScriptCmdHud& script = run(R"(
    4.1 r20, #0x1000         ; a value no widget was handed out as
    4.1 r6, #5
    59.31 #0                 ; hudWin_getTitleFont on null
    4.1 r21, r6
    4.1 r6, #5
    59.31 r20                ; on a made-up handle
    4.1 r22, r6
    4.1 r6, #5
    59.31 r11                ; on a text, not a window
    4.1 r23, r6
    4.1 r6, #5
    59.65 r10, #0            ; hudChoice_getUserId on a picture
    4.1 r24, r6
    4.1 r6, #5
    4.1 r3, #5
    59.50 r11                ; hudGauge_getChildA on a text
    4.1 r25, r3
    4.1 r6, #5
    59.45 #0                 ; hudGauge_getValue
    4.1 r26, r6
    59.0 #0, "Hud/Test/Digits.zktex", $1.0, $2.0, $3.0, $4.0, $50.0, $60.0
    59.68 r20, #3            ; hudChoice_setAnswerSound on no answer
    59.25 #0, $100, $0       ; hudMsg_waitText on null: nothing to wait for
    59.86 #12345             ; hudSel_getState: no such selector
    4.1 r27, r6
)");
    const uint64_t* r = script.getThreadRecord(1);
    EXPECT_TRUE(stoppedAtEnd(script)) << "59.103 holds the thread";
    // For r21 to r26 the result register was set to 5 before the command, so a 0 shows that the
    // command stored it and did not just skip its work. r25 checks the same for r3.
    for (int i = 21; i <= 27; ++i) EXPECT_EQ(r[i], 0u) << "r" << i;
    // The texture command on null must not fall back to some other widget: the picture keeps its
    // width of 128 and does not get the 50.
    EXPECT_EQ(w<Vx::tHudTexture>("Tex").mWidth, 128.0f);
    // The unknown command is met again on the second update, and the thread must neither step past
    // it nor end.
    script.updateA();
    EXPECT_TRUE(stoppedAtEnd(script)) << "and again next frame";
}

// Selectors registered with the game HUD, found by id.
TEST_F(HudWidgetCommandTest, SelectorCommandsReachRegisteredSelectors) {
    auto owned = std::make_unique<TestSelector>();
    // Taken before the pointer is moved away. The HUD owns the selector from then on, and the
    // reference is good until the remove command below.
    TestSelector& selector = *owned;
    const int entry = 42;
    selector.mpEntry = &entry;
    selector.setState(iHudPlaneSelector::STATE_DECIDED);
    mHud->addPlaneSelector(std::move(owned));
    const std::string id = std::to_string(selector.getId());
    tScriptCmdHud& script = run(R"(
    59.86 #)" + id + R"(                  ; hudSel_getState
    4.1 r20, r6
    59.91 #)" + id + R"(                  ; hudSel_getCurrentItem
    4.1 r21, r6
    59.85 #)" + id + R"(, #12.0           ; hudSel_setCloseTimer
)");
    const uint64_t* r = script.getThreadRecord(1);
    EXPECT_TRUE(stoppedAtEnd(script));
    // The decided state reaches the script as the number 2.
    EXPECT_EQ(r[20], 2u);
    // The script gets the address of the entry itself, in r6 and in r3 alike.
    EXPECT_EQ(r[21], handleOf(&entry));
    EXPECT_EQ(r[3], r[21]);
    EXPECT_EQ(selector.getCloseTimer(), 12.0f);
    // Copied out because the selector must not be touched once the script has removed it; the
    // lookup below needs only the number.
    const int32_t removed = selector.getId();
    run("    59.84 #" + id + "                  ; hudSel_remove\n");
    EXPECT_EQ(mHud->findPlaneSelector(removed), nullptr);
}

// A HUD script task in the frame loop: a two-line message typed out with the wait, then a
// two-answer choice that jumps by the answer the pad decides.
TEST_F(HudWidgetCommandTest, AScriptTypesAMessageAndJumpsByTheChosenAnswer) {
    // Uses no layout: the script creates both widgets itself and saves each handle from r6 before
    // the next command replaces it. The loop at "ask" tries the jump once per frame. An open
    // choice falls through to the 1.0, which ends the frame with the thread resting on "again".
    const auto result = yoha::tools::assembleVxs(R"(.script 1 16 16
    58.0 #0, #0, "MsgBox"             ; hudGroup_createHud
    4.1 r10, r6
    59.34 r10, "Hi\nyou"
    59.33 r10
    59.21 r6, $1.0
    59.25 r10, $0, $1
    58.0 #0, #0, "Choice"
    4.1 r11, r6
    59.57 r11
    59.15 r6, "Yes"
    59.57 r11
    59.15 r6, "No"
ask: 59.61 r11, $2, @yes, @no
    1.0 n16=1
again: 2.0 @ask
yes: 59.103
no: 59.103
)");
    ASSERT_TRUE(result.ok()) << result.errorText();
    auto* task = new tScriptCmdHud(result.mImage, "Talk.vxs", 1, nullptr);
    // The task list runs the script from here on, so the test steps frames and does not call the
    // script's update itself.
    mTasks->add(task, ::sHud::kScriptTaskList);
    // Scripts run first and widgets after them, so what a script changes is seen by the widgets in
    // the same frame.
    auto frame = [&] {
        mTasks->updateFrame();
        mFrameworkHud->update();
    };
    auto resumeAt = [&](const char* label) {
        return task->getThreadRecord(1)[Vx::tScript::REG_RESUME] == handleOf(task->getImage() + result.label(label));
    };
    int frames = 0;
    // Reaching "again" means that the wait has let go and the choice was asked once without an
    // answer. The cap of 40 turns a wait that never ends into a failed check instead of a hanging
    // test.
    while (!resumeAt("again") && frames < 40) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 3) << "the characters type over several frames";
    EXPECT_LT(frames, 40);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(resumeAt("again")) << "open: the script waits for the answer";
    // Down to the second answer, then decide.
    mPads->getMerged().mRepeat = Vx::tHudChoice::kDown;
    frame();
    mPads->getMerged().mRepeat = 0;
    mPads->getMerged().mTrigger = Vx::tHudChoice::kDecide;
    frame();
    mPads->getMerged().mTrigger = 0;
    // The extra frames give the script time to come back to the jump after the choice has taken
    // the button.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(resumeAt("no"));
    task->kill();
    // One more frame after the kill lets the task list deal with the ended task; the pointer is
    // not used again.
    frame();
}

// A balloon takes another widget's attachment raised by a height, or hangs on a live
// character's model; anything else leaves it where it was.
TEST_F(HudWidgetCommandTest, BalloonsAttachLikeAWidgetOrToACharacter) {
    ScreenPlayer& player = addPlayer();
    tScriptCmdHud& script = start(R"(
    58.26 r10, $1.0, $2.0, $3.0             ; hudGroup_attachPos
    59.100 r13, r10, #2.5                   ; hudBalloon_attachLike
    59.102 r11, r20, $0.0, $4.0, $0.0       ; hudBalloon_attachModel
    59.102 r12, r21, $0.0, $4.0, $0.0       ; not a character
    59.100 r15, r21, #1.0                   ; not a widget
    59.101 r16, r20                         ; hudBalloon_attachChr
    59.101 r17, r21                         ; not a character
)");
    cChrDatabase database("Kind", Vx::cPath("Chr/Kind"));
    database.mHeight = 150;
    // The record lives on this function's stack while the player belongs to the fixture, so the
    // pointer is cleared again at the end of the test.
    player.mDatabase = &database;
    uint64_t* r = script.getThreadRecord(1);
    // Written after start() and before the first update. The prologue fills only r10 to r19, so
    // both values survive until the commands read them.
    r[20] = handleOf(&player);
    // Never handed out as an object, so each command given r21 has to reject it and leave its
    // widget as it was.
    r[21] = 0x1000;
    script.updateA();
    EXPECT_TRUE(stoppedAtEnd(script));
    const auto& box = w<Vx::tHudMsgBox>("Box");
    EXPECT_EQ(box.mAttachment.getTargetMatrix(), nullptr);
    // The offset of (1, 2, 3) is not carried over: the height of 2.5 replaces it as a whole.
    EXPECT_EQ(box.mAttachment.getPosition(), Vx::Vec3(0.0f, 2.5f, 0.0f)) << "the copy with its new offset";
    const auto& text = w<Vx::tHudFont>("Text");
    EXPECT_EQ(text.mAttachment.getTargetMatrix(), &player.mMatrix) << "no model: the character's own frame";
    EXPECT_EQ(w<Vx::tHudWindow>("Win").mAttachment.getTargetMatrix(), nullptr);
    // Neither a copy nor an offset may be left behind when the widget to copy from does not exist.
    EXPECT_FALSE(w<Vx::tHudGaugeRect>("Gauge").mAttachment.hasOffset());
    const auto& number = *mGroup->findHudByName("Num");
    EXPECT_EQ(number.mAttachment.getTargetMatrix(), &player.mMatrix);
    // This form takes no offset from the script. The height of 150 from the character's record is
    // used, straight up.
    EXPECT_EQ(number.mAttachment.getOffset(), Vx::Vec3(0.0f, 150.0f, 0.0f)) << "the kind's height above it";
    EXPECT_EQ(mGroup->findHudByName("Scroll")->mAttachment.getTargetMatrix(), nullptr);
    player.mDatabase = nullptr;
}

// A talk script spawned by the game HUD and run by the frame loop (pads, HUD manager, running
// scripts, tasks): it opens its layout, types a two-line message into the box and waits for it,
// offers two answers and goes where the answer the pad decides leads.
TEST_F(HudWidgetCommandTest, ASpawnedTalkScriptTypesWaitsAndFollowsThePadsAnswer) {
    writeData("Param/Hud/Test/Talk.json", R"({"Hud": [
        {"Class": "MsgBox", "mName": "Box"},
        {"Class": "Choice", "mName": "Choice"},
        {"Class": "Font", "mName": "Outcome"}]})");
    const auto result = yoha::tools::assembleVxs(R"(.script 1 16 16
    58.49 "Param/Hud/Test/Talk.json"      ; hudGroup_openGroup
    4.1 r9, r6
    58.53 r9, "Box"                       ; hudGroup_getHudFromName
    4.1 r10, r6
    58.53 r9, "Choice"
    4.1 r11, r6
    58.53 r9, "Outcome"
    4.1 r12, r6
    59.34 r10, "Good morning\nto you"     ; hudMsg_setText
    59.33 r10                             ; hudMsg_getTextFont
    59.21 r6, $0.5                        ; hudFont_startType
typing: 59.25 r10, $2, $0                 ; hudMsg_waitText
    59.57 r11                             ; hudChoice_addAnswer
    59.15 r6, "Yes"                       ; hudFont_setText
    59.57 r11
    59.15 r6, "No"
ask: 59.61 r11, $2, @yes, @no             ; hudChoice_jump
    1.0 n16=1
    2.0 @ask
yes: 59.15 r12, "chose yes"
    2.0 @idle
no: 59.15 r12, "chose no"
idle: 1.0 n16=1
    2.0 @idle
)");
    ASSERT_TRUE(result.ok()) << result.errorText();
    // The image is stored under a path, so that the spawn below can find the script by the hash of
    // that path.
    loadScript("Script/hud/Talk.vxs", result.mImage);
    setUpScripts({"Script/hud/Talk.vxs"});

    // The pad list owns the object; the plain pointer is kept only to move the stick and hold
    // buttons during the test.
    auto* pad = new HeldPad;
    mPads->getPads().push_back(std::unique_ptr<Vx::iPadObject>(pad));
    mPads->setActiveIndex(0);
    // Pads are read first, so a button held before the call is seen by the widgets in the same
    // frame. Scripts come last and therefore react to what the widgets have just decided.
    auto frame = [&] {
        mPads->update();
        mFrameworkHud->update();
        mHud->dropEndedTasks();
        mHud->updatePlaneSelectors();
        mTasks->updateFrame();
    };
    struct CASE_T {
        const char* kind;
        bool down;  // the stick pushed down once before deciding
        uint8_t cursor;
        const char* outcome;
    };
    const CASE_T cases[] = {
        {"the first answer", false, 0, "chose yes"},
        {"the second answer", true, 1, "chose no"},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.kind);
        tScriptCmdHud* script = mHud->spawnInternal(Vx::hashString("Script/hud/Talk.vxs"), nullptr, 1, false);
        ASSERT_NE(script, nullptr);
        // Kept because the script is ended by its id, which avoids relying on the pointer at that
        // point.
        const int32_t id = script->getTaskId();
        // Worked out for each spawn, since the address belongs to this script's own image.
        const uint64_t typing = handleOf(script->getImage() + result.label("typing"));
        // The first frame runs everything up to the wait, so the layout is open and the box has
        // its text from here on.
        frame();
        Vx::cHudGroup* talk = script->findOpenedGroup(Vx::hashString("Param/Hud/Test/Talk.json"));
        ASSERT_NE(talk, nullptr);
        auto& box = widget<Vx::tHudMsgBox>(*talk, "Box");
        auto& choice = widget<Vx::tHudChoice>(*talk, "Choice");
        auto& outcome = widget<Vx::tHudFont>(*talk, "Outcome");

        // The wait holds the thread while the characters come out, half a character a frame.
        Vx::tHudFont* message = box.getTextWidget();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getText(), "Good morning\nto you");
        EXPECT_EQ(message->getLines().size(), 2u);
        const float chars = static_cast<float>(message->getCharCount());
        ASSERT_GT(chars, 10.0f);
        // Starts at 1 because the frame that reached the wait has already been run.
        int frames = 1;
        float revealed = message->mRevealPos;
        float step = 0.0f;  // the characters a frame reveals (the language may speed it up)
        while (script->getThreadRecord(1)[Vx::tScript::REG_RESUME] == typing && frames < 100) {
            EXPECT_EQ(choice.getAnswerCount(), 0u) << "no answer while typing, frame " << frames;
            frame();
            ++frames;
            EXPECT_GE(message->mRevealPos, revealed);
            // The largest advance seen in one frame is kept as the speed, since the frame that
            // starts or ends the typing may reveal less.
            step = std::max(step, message->mRevealPos - revealed);
            revealed = message->mRevealPos;
        }
        ASSERT_GE(step, 0.5f);
        ASSERT_LE(step, 0.75f);
        // The hold of 2 frames adds 2 steps to the text. For 18 characters at 0.5 a frame this
        // gives (18 + 1) / 0.5 = 38 frames. The upper bound allows 3 more for the order in which
        // scripts and widgets run.
        EXPECT_GE(frames, static_cast<int>((chars + 2.0f * step) / step))
            << "not before the text and its hold are out";
        EXPECT_LE(frames, static_cast<int>((chars + 2.0f * step) / step) + 3) << "nor long after";
        EXPECT_GE(message->mRevealPos, chars + 2.0f * step);

        // The choice is offered and waited on while no button comes.
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_EQ(choice.getAnswerCount(), 2u);
        EXPECT_EQ(choice.getAnswer(0)->mpWidget->getText(), "Yes");
        EXPECT_EQ(choice.getAnswer(1)->mpWidget->getText(), "No");
        EXPECT_EQ(choice.getResult(), Vx::tHudChoice::RESULT_OPEN);
        EXPECT_EQ(outcome.getText(), "") << "no answer yet";

        if (c.down) {
            // Pushed for one frame and released for the next, so the choice moves one step and the
            // stick is back at rest before the button comes.
            pad->mStick = Vx::Vec2(0.0f, 1.0f);
            frame();
            pad->mStick = Vx::Vec2();
            frame();
        }
        EXPECT_EQ(choice.mCursor, c.cursor);
        EXPECT_EQ(outcome.getText(), "");
        pad->mHeld = 0x1;  // the button the pad manager maps to "decide"
        frame();
        // Released after one frame, so the press cannot carry over into the next case. The frames
        // that follow let the script take the jump and write the outcome.
        pad->mHeld = 0;
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(outcome.getText(), c.outcome);

        // Both branches end in an idle loop, so the script never stops by itself. It has to be
        // gone before the next case spawns a new one, which the running count of 0 confirms.
        EXPECT_TRUE(mHud->killScript(id));
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(mHud->getRunningCount(), 0u);
    }
}

}  // namespace
}  // namespace yoha::test
