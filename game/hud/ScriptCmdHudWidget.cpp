// Command group 59: commands for one kind of widget each (pictures, texts, windows, message
// boxes, gauges, numbers, choices, scroll texts, radar charts, blur panels, plane selectors and
// balloon attachments). A widget operand reaches its widget only while its handle is good and
// the widget is of the kind the command works on; otherwise the command only reads its operands
// and inline words, and stores 0 where it stores a result.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "PAD_CONFIG_T.h"
#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "hud/HudScriptArgs.h"
#include "hud/ScriptCmdHudGroups.h"
#include "hud/cHudPlaneSelectors.h"
#include "hud/iHudPlaneSelector.h"
#include "hud/sHud.h"
#include "input/cPadButton.h"
#include "math/Color.h"
#include "math/cAttachment.h"
#include "model/cModel.h"
#include "file/cResourceCsv.h"
#include "sConfig.h"
#include "system/sLogger.h"
#include "widget/cHudGroup.h"
#include "widget/iHudGauge.h"
#include "widget/iHudTexNum.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudChoice.h"
#include "widget/tHudFont.h"
#include "widget/tHudGauss.h"
#include "widget/tHudMsgBox.h"
#include "widget/tHudRadarChart.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"
#include "widget/tHudWindow.h"

using hudScript::addressOf;
using hudScript::cInlineReader;
using hudScript::EASING_BLOCK_T;
using hudScript::findGroup;
using hudScript::findWidget;
using hudScript::handOut;
using hudScript::setBoth;
using hudScript::setFlag;
using hudScript::setFloatResult;
using hudScript::setResult;
using scriptCmd::pointerOf;
using Vx::tScript;

namespace {

// The widget of a handle when it is of kind T; null otherwise.
template <class T>
T* widgetAs(uint64_t handle) {
    Vx::tHudBase* widget = findWidget(handle);
    // The test is made at compile time because the static_cast would not compile for a kind T that
    // is not derived from tHudBase. Such kinds go straight to the dynamic_cast.
    if constexpr (std::is_base_of_v<Vx::tHudBase, T>) {
        // Most operands are of the very kind: that answers before the cast walks the hierarchy.
        if (widget && typeid(*widget) == typeid(T)) return static_cast<T*>(widget);
    }
    // Accepts widgets of classes derived from T as well, which the exact type test above does not
    // match. A null widget gives null.
    return dynamic_cast<T*>(widget);
}
template <class T>
T* widgetAs(int64_t handle) {
    // Operand pairs come out as signed values while handles are unsigned. The conversion keeps the
    // bits.
    return widgetAs<T>(static_cast<uint64_t>(handle));
}

// The registered texture of an id; null for one not registered.
Vx::cTexture* findTexture(uint32_t id) {
    // The texture manager itself may be absent, in which case every id counts as not registered.
    const Vx::sTexture* textures = Vx::sTexture::get();
    return textures ? textures->findTexture(id) : nullptr;
}

// A text operand copied out (it may lie in a registered range); empty and false when the
// address names no text.
bool copyText(tScript* s, uint64_t address, std::string& out) {
    // Stays false if the callback is not run or gets a null text. Out is written only for a real
    // text, so a caller has to test the result to tell an empty text from none.
    bool found = false;
    // The text pointer is used only inside the callback, which copies it into the caller's string.
    s->useText(address, [&](const char* text) {
        if (text) out = text;
        found = text != nullptr;
    });
    return found;
}

// Two text operands at once; false when either names no text.
bool copyTexts(tScript* s, uint64_t a, uint64_t b, std::string& outA, std::string& outB) {
    // A zero second address is refused before the call, so neither output is touched in that case.
    if (b == 0) return false;
    bool found = false;
    // Each output is filled on its own, so one may hold text although the result is false. Callers
    // must go by the result.
    s->useTexts(a, b, [&](const char* ta, const char* tb) {
        if (ta) outA = ta;
        if (tb) outB = tb;
        found = ta && tb;
    });
    return found;
}

// An attachment copied from another with a new offset.
class cOffsetAttachment : public Vx::cAttachment {
public:
    // The copy takes over everything the source attachment holds, then only the offset is
    // replaced. The source itself is const and stays as it was.
    cOffsetAttachment(const Vx::cAttachment& from, const Vx::Vec3& offset) : Vx::cAttachment(from) {
        setOffset(offset);
    }
};

// The buttons that jump a typing text to its end: decide, and the active pad's own skip
// button.
uint32_t skipButtons() {
    // The decide button is in the mask from the start, so it works even without a configuration or
    // an active pad record.
    uint32_t mask = Vx::cPadButton::kOk;
    if (sConfig* config = sConfig::get()) {
        if (const PAD_CONFIG_T* record = config->getActivePadConfig())
            mask |= record->mButtons[PAD_CONFIG_T::ACTION_ATTACK_W];
    }
    return mask;
}

// The answer record of a live choice window at the address; null for any other value.
Vx::tHudChoice::ANSWER_T* findAnswerRecord(uint64_t address) {
    const Vx::sHud* hud = Vx::sHud::get();
    if (!hud || address == 0) return nullptr;
    // The HUD's lock is held for the whole walk and each group's widget mutex is taken inside it.
    // Code that needs both must take them in this order, or two threads can block each other.
    Vx::cScopedLock lock(hud);
    for (uint32_t list = 0; list < Vx::sHud::kListCount; ++list) {
        for (const auto& group : hud->getGroups(list)) {
            std::lock_guard widgets(group->getWidgetMutex());
            for (Vx::tHudBase* widget : group->getWidgets()) {
                auto* choice = dynamic_cast<Vx::tHudChoice*>(widget);
                // Choices that are dying or further gone are passed over, so their records no
                // longer count as live.
                if (!choice || choice->getState() >= Vx::Task::STATE_DYING) continue;
                for (size_t i = 0; i < choice->getAnswerCount(); ++i) {
                    // The script's value is only compared with addresses, never followed. The
                    // pointer returned is the one the choice itself gave.
                    if (addressOf(choice->getAnswer(i)) == address) return choice->getAnswer(i);
                }
            }
        }
    }
    return nullptr;
}

// The registered plane selector of an id; null for one that is not.
iHudPlaneSelector* findSelector(int64_t id) {
    // The id from the script is cut to 32 bits, the width in which the HUD looks selectors up.
    const ::sHud* hud = ::sHud::get();
    return hud ? hud->findPlaneSelector(static_cast<int32_t>(id)) : nullptr;
}

// --- pictures

// 0-5: a texture for one layer with its rectangle; 0-2 also size the widget.
void setTexture(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    uint64_t handle = 0;
    uint32_t id = 0;
    bool named = true;
    // The reader moves the same ip as the operand calls. Building it early reads nothing here, but
    // its first read must come after the register operands.
    cInlineReader in(s, ip);
    if (command == 1 || command == 2) {
        int64_t widget = 0, value = 0;
        s->getRegisterRef(r, ip, widget, value);
        handle = static_cast<uint64_t>(widget);
        // Command 2 gives the texture's id directly, while 1 gives the address of its name.
        if (command == 2) {
            id = static_cast<uint32_t>(value);
        } else {
            std::string name;
            // When the address names no text, named turns false and the texture lookup below is
            // skipped, whatever id the empty name gives.
            named = copyText(s, static_cast<uint64_t>(value), name);
            id = Vx::sTexture::nameToId(name);
        }
    } else {
        handle = s->getRegisterU(r, ip);
        const char* name = in.string();
        if (name) id = Vx::sTexture::nameToId(name);
    }
    float rect[4];
    // The rectangle follows the texture in the order U, V, W, H. It is read for every command, so
    // that ip passes it even if the texture turns out to be missing.
    for (float& value : rect) value = in.real();
    const bool sized = command < 3;
    const float width = sized ? in.real() : 0.0f;
    const float height = sized ? in.real() : 0.0f;
    if (!in.ok()) return;
    auto* widget = widgetAs<Vx::tHudTexture>(handle);
    if (!widget) return;
    // Commands 0 to 2 work on layer 0, and 3, 4 and 5 on layers 0, 1 and 2. Command 3 thus differs
    // from 0 only in carrying no size.
    const uint32_t layer = command < 3 ? 0u : command - 3u;
    // A texture that is not registered leaves the layer wholly as it was: neither the texture nor
    // the rectangle changes.
    if (Vx::cTexture* texture = named ? findTexture(id) : nullptr) {
        Vx::tHudTexture::cTextureInfo& info = widget->mLayers[layer];
        info.setTexture(texture);
        info.mTU.setValue(rect[0]);
        info.mTV.setValue(rect[1]);
        info.mTW.setValue(rect[2]);
        info.mTH.setValue(rect[3]);
    }
    // The size is applied even when the texture was not found, since it belongs to the widget and
    // not to the layer.
    if (sized) {
        widget->mWidth = width;
        widget->mHeight = height;
        // A size easing holds a size of its own. Setting it to the same values keeps it in
        // agreement with the two fields, and a widget without one is left alone.
        if (widget->hasSizeEasing()) widget->getSizeEasing().setValue(Vx::Vec2(width, height));
    }
}

// 6-12: the rectangles of the layers, set or eased.
void setTextureRect(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    const uint64_t handle = s->getRegisterU(r, ip);
    cInlineReader in(s, ip);
    const bool eased = command >= 8;
    const EASING_BLOCK_T block = eased ? in.easing() : EASING_BLOCK_T{};
    const float a = in.real();
    // Commands 8 and 9 ease a single coordinate and carry one number; the others carry two.
    const float b = command == 6 || command == 7 || command >= 10 ? in.real() : 0.0f;
    if (!in.ok()) return;
    auto* widget = widgetAs<Vx::tHudTexture>(handle);
    if (!widget) return;
    // Commands 10, 11 and 12 name layers 0, 1 and 2 by their number; the earlier ones work on
    // layer 0.
    const uint32_t layer = command >= 10 ? command - 10u : 0u;
    Vx::tHudTexture::cTextureInfo& info = widget->mLayers[layer];
    switch (command) {
        case 6:
            // 6 changes the horizontal pair and 7 the vertical one, and each leaves the other pair
            // as it stands.
            info.mTU.setValue(a);
            info.mTW.setValue(b);
            return;
        case 7:
            info.mTV.setValue(a);
            info.mTH.setValue(b);
            return;
        case 8:
            hudScript::easeTo(info.mTU, block, a);
            return;
        case 9:
            hudScript::easeTo(info.mTV, block, a);
            return;
        default:
            // Both coordinates get the same block. The extent of the rectangle, W and H, is not
            // touched.
            hudScript::easeTo(info.mTU, block, a);
            hudScript::easeTo(info.mTV, block, b);
            return;
    }
}

// 13, 14: one digit of a value as a cell of the digit sheet.
void setDigit(tScript* s, uint64_t* r, const uint8_t*& ip, bool suppressZero) {
    const uint64_t handle = s->getRegisterU(r, ip);
    cInlineReader in(s, ip);
    const uint32_t value = in.word();
    // The digit's place and the number of columns are each a full word in the instruction, of
    // which only the low eight bits count.
    const auto place = static_cast<uint8_t>(in.word());
    const auto columns = static_cast<uint8_t>(in.word());
    const float u = in.real();
    const float v = in.real();
    if (!in.ok()) return;
    if (auto* widget = widgetAs<Vx::tHudTexture>(handle))
        widget->setDigitUv(value, place, columns, Vx::Vec2(u, v), suppressZero);
}

// 42: the digit texture and sheet of a texture number.
void setNumberTexture(tScript* s, uint64_t* r, const uint8_t*& ip) {
    const uint64_t handle = s->getRegisterU(r, ip);
    cInlineReader in(s, ip);
    const char* name = in.string();
    Vx::iHudTexNum::DIGIT_LAYOUT_T layout;
    // The members are read one by one in the order in which the instruction stores them, so these
    // lines must not be rearranged.
    layout.mOrigin.x = in.real();
    layout.mOrigin.y = in.real();
    layout.mCell.x = in.real();
    layout.mCell.y = in.real();
    layout.mColumns = static_cast<uint8_t>(in.word());
    layout.mUserByte = static_cast<uint8_t>(in.word());
    if (!in.ok()) return;
    auto* number = widgetAs<Vx::iHudTexNum>(handle);
    // The name is used only after the reader has been found good, as a failed read need not have
    // given a string.
    Vx::cTexture* texture = findTexture(Vx::sTexture::nameToId(name));
    // The texture and its layout go in together. If either the widget or the texture is missing,
    // the old pair stays whole.
    if (number && texture) number->setDigitTexture(texture, layout);
}

// --- texts

// 25: the thread waits here while the box's text is typing.
void waitText(tScript* s, uint64_t* r, const uint8_t*& ip) {
    const uint64_t handle = s->getRegisterU(r, ip);
    cInlineReader in(s, ip);
    const int32_t hold = in.integer();
    const uint32_t skip = in.word();
    if (!in.ok()) return;
    // Takes a widget of any kind, because advanceText belongs to the base class.
    Vx::tHudBase* widget = findWidget(handle);
    // A null ip tells the caller that the thread goes no further for now. When the text is done or
    // the widget is missing, ip already stands behind the inline words and the script carries on.
    if (widget && widget->advanceText(skip != 0, skipButtons(), static_cast<float>(hold))) ip = nullptr;
}

// 34-39: the message box's text, set or appended, direct or from a CSV table.
void setMessage(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    // The three operand forms below fill either text or the pair path and code. The switch at the
    // end then depends only on the command.
    std::string text, path, code;
    bool ok = true;
    uint64_t handle = 0;
    cInlineReader in(s, ip);
    if (command == 35) {
        int64_t widget = 0, address = 0;
        s->getRegisterRef(r, ip, widget, address);
        handle = static_cast<uint64_t>(widget);
        // The fault test comes first, so that an address from a failed operand read is not looked
        // up.
        ok = !s->hasFault() && copyText(s, static_cast<uint64_t>(address), text);
    } else if (command == 38) {
        int64_t widget = 0, a = 0;
        s->getRegisterRef(r, ip, widget, a);
        // The second address is a separate operand behind the pair and must be read after it.
        const uint64_t b = s->getRegisterU(r, ip);
        handle = static_cast<uint64_t>(widget);
        ok = !s->hasFault() && copyTexts(s, static_cast<uint64_t>(a), b, path, code);
    } else {
        handle = s->getRegisterU(r, ip);
        const char* first = in.string();
        // Only the CSV commands 37 and 39 carry a second string; reading one for 34 or 36 would
        // run into the next instruction.
        const char* second = command == 37 || command == 39 ? in.string() : nullptr;
        // Tested before the pointers are copied, because building a std::string from a null
        // pointer is undefined.
        if (!in.ok()) return;
        if (command == 34 || command == 36) {
            text = first;
        } else {
            path = first;
            code = second;
        }
    }
    // The two forms with register operands arrive here without a test of their own. Ok is false
    // for them after a fault or when an address names no text.
    if (!in.ok() || !ok) return;
    auto* box = widgetAs<Vx::tHudMsgBox>(handle);
    if (!box) return;
    // The box may have no text widget yet; the appending commands then start from an empty text.
    const Vx::tHudFont* current = box->getTextWidget();
    switch (command) {
        case 34:
        case 35:
            box->setText(text);
            return;
        case 36:
            // Appending rebuilds the whole text and sets it again: a box showing AB that is given
            // CD is set to ABCD.
            box->setText((current ? current->getText() : std::string()) + text);
            return;
        case 37:
        case 38:
            box->setTextFromCsv(path, code);
            return;
        default:
            // The table's text is fetched here in the HUD's text language, because it has to be
            // joined to the old text before it is set.
            box->setText((current ? current->getText() : std::string()) +
                         Vx::cResourceCsv::getResourceText(path, code, Vx::hudTextLanguage()));
            return;
    }
}

// 15-20: a text widget's text, prefix or suffix.
void setFontText(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    std::string text, path, code;
    uint64_t handle = 0;
    bool ok = true;
    cInlineReader in(s, ip);
    // Commands 16 and 18 take addresses from registers; the others carry their strings inline.
    if (command == 16) {
        int64_t widget = 0, address = 0;
        s->getRegisterRef(r, ip, widget, address);
        handle = static_cast<uint64_t>(widget);
        ok = !s->hasFault() && copyText(s, static_cast<uint64_t>(address), text);
    } else if (command == 18) {
        int64_t widget = 0, a = 0;
        s->getRegisterRef(r, ip, widget, a);
        const uint64_t b = s->getRegisterU(r, ip);
        handle = static_cast<uint64_t>(widget);
        ok = !s->hasFault() && copyTexts(s, static_cast<uint64_t>(a), b, path, code);
    } else {
        handle = s->getRegisterU(r, ip);
        const char* first = in.string();
        // Of the inline forms only 17 has a second string. Its null pointer later tells the plain
        // commands apart from the CSV one.
        const char* second = command == 17 ? in.string() : nullptr;
        if (!in.ok()) return;
        text = first;
        if (second) {
            path = first;
            code = second;
        }
    }
    // Covers a failed read as well as an address without text. In both cases the widget keeps its
    // old text.
    if (!in.ok() || !ok) return;
    auto* font = widgetAs<Vx::tHudFont>(handle);
    if (!font) return;
    switch (command) {
        case 15:
        case 16:
            font->setText(text);
            return;
        case 17:
        case 18:
            // An empty code clears the text without asking the table. Commands 37 and 38 of the
            // message box have no such case and pass the code on as it is.
            if (code.empty()) {
                font->setText(std::string());
            } else {
                font->setTextFromCsv(path, code);
            }
            return;
        case 19:
            font->setPrefix(text);
            return;
        default:
            font->setSuffix(text);
            return;
    }
}

// --- choices

// 61: jumps by the decided answer through the table behind the instruction.
void choiceJump(tScript* s, uint64_t* r, const uint8_t*& ip) {
    const uint64_t handle = s->getRegisterU(r, ip);
    cInlineReader in(s, ip);
    const uint32_t count = in.word();
    if (!in.ok()) return;
    // Reading the count has moved ip to the first entry, so the table begins here.
    const uint8_t* table = ip;
    // Worked out in 64 bits, since a count of 0x40000000 times four would wrap to 0 in 32 bits and
    // pass the check below.
    const uint64_t bytes = uint64_t{count} * 4u;
    const uint8_t* end = s->getImage() + s->getImageSize();
    // The first test keeps the difference from being negative, which the cast would turn into a
    // huge size. Comparing sizes also avoids forming a pointer past the image.
    if (table > end || bytes > static_cast<uint64_t>(end - table)) {
        VX_ERROR("hudChoice_jump: table of %u entries runs past the image (%s)", count, s->getName().c_str());
        s->setFault();
        ip = nullptr;
        return;
    }
    // The table is stepped over before the choice is looked at. Each return below thus continues
    // at the instruction behind it and not inside its entries.
    ip = table + bytes;
    const auto* choice = widgetAs<Vx::tHudChoice>(handle);
    // The cursor selects the entry, so it must lie below the count. A choice still open or
    // cancelled does not jump.
    if (!choice || choice->getResult() != Vx::tHudChoice::RESULT_DECIDED || choice->mCursor >= count) return;
    int32_t offset = 0;
    // Copied bytewise because nothing guarantees that the table lies on a four-byte boundary.
    // Cursor 2 reads the bytes from 8 to 11.
    std::memcpy(&offset, table + size_t{choice->mCursor} * 4u, sizeof(offset));
    // A zero entry means that this answer has no jump, and the thread goes on behind the table.
    if (offset != 0) ip = s->getJumpTarget(r, offset);
}

// 64-66: an answer's sound or user id by index; an index outside the answers is logged.
void answerById(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    int64_t handle = 0, index = 0;
    s->getRegisterRef(r, ip, handle, index);
    // The query, 65, has no value operand; 64 and 66 do, and it must be read before anything
    // returns.
    const int64_t value = command == 65 ? 0 : s->getRegister(r, ip);
    if (s->hasFault()) return;
    // Stored ahead of the lookups, so that a missing widget or a bad index leaves 0 as the result.
    // The setters have no result and write none.
    if (command == 65) setResult(r, 0);
    auto* choice = widgetAs<Vx::tHudChoice>(handle);
    if (!choice) return;
    if (command == 64) {
        // The sound is cut to 16 bits, and the index goes to the choice without the range test
        // that 65 and 66 make below.
        choice->setAnswerSound(static_cast<int32_t>(index), static_cast<int16_t>(value));
        return;
    }
    const auto count = static_cast<int32_t>(choice->getAnswerCount());
    // The index is compared while still 64 bits wide. Cut to 32 bits first, a value of 4294967296
    // would pass as answer 0.
    Vx::tHudChoice::ANSWER_T* answer =
        index >= 0 && index < count ? choice->getAnswer(static_cast<size_t>(index)) : nullptr;
    if (!answer) {
        // The second number logged is the last valid index, so index 5 with three answers is
        // reported as 5/2.
        VX_WARNING(command == 65 ? "hudChoice_getUserId: Answer index overflow %d/%d"
                                 : "hudChoice_setUserId: Answer index overflow %d/%d",
                   static_cast<int32_t>(index), count - 1);
        return;
    }
    if (command == 65) {
        // Widened through a signed type, so a user id of -1 arrives in the 64-bit result as -1.
        setResult(r, static_cast<uint64_t>(int64_t{answer->mValue}));
    } else {
        answer->mValue = static_cast<int32_t>(value);
    }
}

// --- radar charts

// 74-78: the colour easings, the scale and the axis hue shifts of a graph.
void radarCommand(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    const uint64_t handle = s->getRegisterU(r, ip);
    cInlineReader in(s, ip);
    const uint32_t graph = in.word();
    // 76 and 77 act on the graph as a whole and carry no item word.
    const uint32_t item = command == 76 || command == 77 ? 0u : in.word();
    const bool eased = command == 75 || command == 77;
    const EASING_BLOCK_T block = eased ? in.easing() : EASING_BLOCK_T{};
    // One raw word whose meaning depends on the command: a colour for 74 and 75, the bits of a
    // float for 76 and 77, and a whole number for 78.
    const uint32_t value = in.word();
    if (!in.ok()) return;
    auto* chart = widgetAs<Vx::tHudRadarChart>(handle);
    // The graph number is checked before getGraph, so the switch below works on a valid record.
    if (!chart || graph >= Vx::tHudRadarChart::kGraphCount) return;
    Vx::tHudRadarChart::GRAPH_T& record = chart->getGraph(graph);
    switch (command) {
        case 74:
        case 75:
            // The item is a colour slot here and a value's place in 78, so each case tests it
            // against its own limit.
            if (item >= Vx::tHudRadarChart::COLOR_COUNT) return;
            if (eased) {
                hudScript::easeTo(record.mColor[item], block, Vx::Color(value));
            } else {
                record.mColor[item].setValue(Vx::Color(value));
            }
            return;
        case 76:
            // Takes the word's bits as a float without converting the number: 0x3F800000 becomes
            // 1.0.
            record.mScale.setValue(std::bit_cast<float>(value));
            return;
        case 77:
            hudScript::easeTo(record.mScale, block, std::bit_cast<float>(value));
            return;
        default:
            // Keeps the low 16 bits as a signed shift. An item beyond the values is ignored.
            if (item < record.mValues.size()) record.mValues[item].mHueShift = static_cast<int16_t>(value);
            return;
    }
}

// --- balloons

void attachBalloon(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    int64_t handle = 0, from = 0;
    s->getRegisterRef(r, ip, handle, from);
    // Only 100 has a height operand and only 102 an inline offset. Both are read before any
    // lookup, so that ip passes the whole instruction in every case.
    const double height = command == 100 ? s->getFloatOperand(r, ip) : 0.0;
    cInlineReader in(s, ip);
    const Vx::Vec3 offset = command == 102 ? in.vec3() : Vx::Vec3();
    if (!in.ok()) return;
    Vx::tHudBase* widget = findWidget(static_cast<uint64_t>(handle));
    if (!widget) return;
    // Takes over the other widget's attachment but replaces its offset with the height alone,
    // along y. If the other widget is missing, the balloon keeps its attachment.
    if (command == 100) {
        // A names the widget whose attachment is copied.
        if (const Vx::tHudBase* like = findWidget(static_cast<uint64_t>(from)))
            widget->mAttachment = cOffsetAttachment(like->mAttachment, Vx::Vec3(0.0f, static_cast<float>(height), 0.0f));
        return;
    }
    // M names a live character: the balloon follows its model.
    const sCharacter* characters = sCharacter::get();
    // The address is not followed until it has been found among the live characters.
    const auto* character = reinterpret_cast<const tCharacter*>(static_cast<uintptr_t>(from));
    if (!characters || !characters->isLiveCharacter(character)) return;
    const std::shared_ptr<Vx::cModel> model = character->getModel();
    // A character without a model is followed by its own matrix instead.
    const Vx::Matrix* frame = model ? &model->getMatrix() : &character->mMatrix;
    if (command == 101) {
        // The character records name no speech joint: the balloon stands the kind's height
        // above the model's origin.
        const float height = character->mDatabase ? static_cast<float>(character->mDatabase->mHeight) : 0.0f;
        // A character without a database record gets a height of 0, so the balloon sits at the
        // origin of the frame.
        widget->mAttachment = Vx::cAttachment(frame, Vx::Vec3(0.0f, height, 0.0f));
        return;
    }
    // Only 102 gets this far; its offset comes inline from the script instead of from the
    // character's record.
    widget->mAttachment = Vx::cAttachment(frame, offset);
}

// --- plane selectors

// A plane handle while it is one of the selector's planes.
const iHudPlaneSelector::PLANE_T* selectorPlane(const iHudPlaneSelector& selector, uint64_t handle) {
    // The handle is compared with the addresses of the selector's own planes and is not followed.
    // One that belongs to another selector gives null.
    for (const auto& plane : selector.getPlanes())
        if (addressOf(plane.get()) == handle) return plane.get();
    return nullptr;
}

// 83: a selector made from the creation record and registered with the HUD.
void createSelector(tScript* s, uint64_t* r, const uint8_t*& ip) {
    int64_t groupId = 0, code = 0;
    s->getRegisterRef(r, ip, groupId, code);
    // The operands stand in a fixed order, and each call moves ip to the next, so these reads
    // cannot be rearranged or left out.
    const int64_t filter = s->getRegister(r, ip);
    const int64_t param = s->getRegister(r, ip);
    s->getRegister(r, ip);  // read for its place in the record; it has no effect
    const uint64_t nameHud = s->getRegisterU(r, ip);
    const int64_t halfWidth = s->getRegister(r, ip);
    if (s->hasFault()) return;
    // The result is 0 from here on and is replaced only once the selector has been registered.
    setResult(r, 0);
    ::sHud* hud = ::sHud::get();
    Vx::cHudGroup* owner = findGroup(groupId);
    // The owning group must exist, unlike the name widget below, which may be missing without
    // stopping the creation.
    if (!hud || !owner) return;
    iHudPlaneSelector::CREATE_T record;
    record.mpOwner = owner;
    // This and the other plain numbers of the record are cut to eight bits.
    record.mListCode = static_cast<uint8_t>(code);
    record.mFilter = static_cast<uint8_t>(filter);
    record.mParam = static_cast<uint8_t>(param);
    record.mpNameHud = findWidget(nameHud);
    record.mHalfWidth = static_cast<uint8_t>(halfWidth);
    std::unique_ptr<iHudPlaneSelector> selector = iHudPlaneSelector::create(record);
    if (!selector) return;
    // The id is taken before the selector is moved into the HUD, because the local pointer is
    // empty afterwards.
    const int32_t id = selector->getId();
    // Ownership passes to the HUD here. The script keeps only the id, by which findSelector
    // reaches the selector again.
    hud->addPlaneSelector(std::move(selector));
    setResult(r, static_cast<uint64_t>(int64_t{id}));
}

// 90, 96, 98: an address (an entry, a widget or a plane) and a selector id.
void selectorWithAddress(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    uint64_t address = 0, id = 0;
    s->getRegisterRefU(r, ip, address, id);
    if (s->hasFault()) return;
    // Only 90 has a result. It is cleared before the lookup, so that an unknown selector id yields
    // 0.
    if (command == 90) setBoth(r, 0);
    iHudPlaneSelector* selector = findSelector(static_cast<int64_t>(id));
    if (!selector) return;
    switch (command) {
        case 90:  // hudSel_findPlaneByEntry
            setBoth(r, addressOf(selector->findPlaneOfEntry(pointerOf<const void>(address))));
            return;
        case 96:  // hudSel_setHud
            // A handle that names no widget is passed on as null; the call is made all the same.
            selector->setCursorHud(findWidget(address));
            return;
        default:  // 98 hudSel_refresh
            // Refills the plane only if it belongs to this very selector. Any other address is
            // ignored.
            if (const iHudPlaneSelector::PLANE_T* plane = selectorPlane(*selector, address))
                selector->refillPlane(*plane);
            return;
    }
}

// 93-95: the planes' offset direction and spread.
void selectorLayout(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    const int64_t id = s->getRegister(r, ip);
    cInlineReader in(s, ip);
    // Each command carries a different set in the same order: 95 a block and a number, 93 a word
    // and two numbers, and 94 one number.
    const EASING_BLOCK_T block = command == 95 ? in.easing() : EASING_BLOCK_T{};
    const uint32_t axes = command == 93 ? in.word() : 0;
    const float a = in.real();
    const float b = command == 93 ? in.real() : 0.0f;
    if (!in.ok()) return;
    iHudPlaneSelector* selector = findSelector(id);
    if (!selector) return;
    // 93 makes a direction vector from the axes byte and its two numbers. The other two commands
    // use the single number as the spread, 94 at once and 95 eased.
    if (command == 93)
        selector->setDirection(Vx::Vec3::fromAngles(static_cast<uint8_t>(axes), a, b));
    else if (command == 94)
        selector->setSpread(a);
    else
        selector->easeSpread(block.mMode, block.mDuration, block.mKind, block.mParam, a);
}

// True means that the command was handled, which includes a failed read and an unknown selector.
// The dispatcher reports a command as undefined only when this gives false.
bool selectorCommand(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    switch (command) {
        case 83:  // hudSel_create
            createSelector(s, r, ip);
            return true;
        case 84: {  // hudSel_remove
            const int64_t id = s->getRegister(r, ip);
            if (s->hasFault()) return true;
            // The selector is looked up first, so removing an id that is not registered does
            // nothing.
            if (::sHud* hud = ::sHud::get(); hud && hud->findPlaneSelector(static_cast<int32_t>(id)))
                hud->removePlaneSelector(static_cast<int32_t>(id));
            return true;
        }
        case 85: {  // hudSel_setCloseTimer
            int64_t id = 0;
            double frames = 0.0;
            s->getPointerOperand2(r, ip, id, frames);
            if (s->hasFault()) return true;
            if (iHudPlaneSelector* selector = findSelector(id)) selector->setCloseTimer(static_cast<float>(frames));
            return true;
        }
        case 87:
        case 89: {  // hudSel_setActive, hudSel_findPlane
            int64_t id = 0, value = 0;
            s->getRegisterRef(r, ip, id, value);
            if (s->hasFault()) return true;
            iHudPlaneSelector* selector = findSelector(id);
            if (command == 87) {
                if (selector) selector->setActive(value != 0);
            } else {
                // Only 89 has a result, and it is 0 when the selector is missing.
                setBoth(r, selector ? addressOf(selector->findPlane(static_cast<int32_t>(value))) : 0);
            }
            return true;
        }
        case 90:
        case 96:
        case 98:
            selectorWithAddress(s, r, ip, command);
            return true;
        case 93:
        case 94:
        case 95:
            selectorLayout(s, r, ip, command);
            return true;
        default:
            break;
    }
    // The rest take the selector id alone.
    const int64_t id = s->getRegister(r, ip);
    if (s->hasFault()) return true;
    iHudPlaneSelector* selector = findSelector(id);
    // Null both when the selector is missing and when it has no centre plane, so the commands that
    // use it need a single test.
    const iHudPlaneSelector::PLANE_T* center = selector ? selector->getCenterPlane() : nullptr;
    switch (command) {
        case 86:  // hudSel_getState
            setResult(r, selector ? static_cast<uint64_t>(int64_t{selector->getState()}) : 0);
            return true;
        case 88:  // hudSel_getCurrentId
            setResult(r, center ? static_cast<uint64_t>(int64_t{center->mId}) : 0);
            return true;
        case 91:  // hudSel_getCurrentItem
            setBoth(r, selector ? addressOf(selector->getCurrentEntry()) : 0);
            return true;
        case 92:  // hudSel_getCurrentGroupId
            // Widened through a signed type, so that a negative group id keeps its sign.
            setBoth(r, center ? static_cast<uint64_t>(int64_t{center->mGroupId}) : 0);
            return true;
        case 97:  // hudSel_refreshAll
            if (selector) selector->refillPlanes();
            return true;
        default: {  // 99 hudSel_isEnd: only a quest selector has an end (its finished quests)
            // The cast of a null selector is null too, so a missing selector and one of another
            // kind both give a flag of 0.
            const auto* quests = dynamic_cast<const cHudPlaneSelectorQuest*>(selector);
            setFlag(r, quests && quests->isCurrentFinished() ? 1 : 0);
            return true;
        }
    }
}

}  // namespace

void scriptCmdHudWidget(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t) {
    // Read before any operand moves ip. The first switch covers the commands up to 51, and its
    // default falls through to the second, which takes the rest.
    const uint8_t command = ip[1];
    switch (command) {
        case 0:  // hudTex_setTexture
        case 1:  // hudTex_setTextureR
        case 2:  // hudTex_setTextureId
        case 3:  // hudTex_setTexture0
        case 4:  // hudTex_setTexture1
        case 5:  // hudTex_setTexture2
            setTexture(s, r, ip, command);
            return;
        case 6:   // hudTex_setUW
        case 7:   // hudTex_setVH
        case 8:   // hudTex_easeU
        case 9:   // hudTex_easeV
        case 10:  // hudTex_easeUV0
        case 11:  // hudTex_easeUV1
        case 12:  // hudTex_easeUV2
            setTextureRect(s, r, ip, command);
            return;
        case 13:  // hudTex_setDigit
        case 14:  // hudTex_setDigitZ
            // The two digit commands read the same operands and differ only in this flag, which is
            // set for 14.
            setDigit(s, r, ip, command == 14);
            return;
        case 15:  // hudFont_setText
        case 16:  // hudFont_setTextR
        case 17:  // hudFont_setCsvText
        case 18:  // hudFont_setCsvTextR
        case 19:  // hudFont_setPrefix
        case 20:  // hudFont_setSuffix
            setFontText(s, r, ip, command);
            return;
        case 21:    // hudFont_startType
        case 22:    // hudFont_setCrRate
        case 23:    // hudFont_setCrRuby
        case 27: {  // hudFont_setOutlineColor
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            // All four commands carry one raw word, which each branch reads in its own way: as a
            // float, a yes or no, or a colour.
            const uint32_t word = in.word();
            if (!in.ok()) return;
            auto* font = widgetAs<Vx::tHudFont>(handle);
            if (!font) return;
            if (command == 21) {
                // Typing begins again from the first character, with the speed taken from the
                // word's bits.
                font->mRevealPos = 0.0f;
                font->mScrollSpd = std::bit_cast<float>(word);
            } else if (command == 22) {
                font->mCrRate = std::bit_cast<float>(word);
            } else if (command == 23) {
                // Any word other than 0 is stored as 1.
                font->mCrRuby = word != 0 ? 1 : 0;
            } else {
                font->mOutlineColor.setValue(Vx::Color(word));
            }
            return;
        }
        case 24: {  // hudTex_setEnable: bit 0 of layer 0's flags set while off
            int64_t handle = 0, on = 0;
            s->getRegisterRef(r, ip, handle, on);
            if (s->hasFault()) return;
            if (auto* widget = widgetAs<Vx::tHudTexture>(handle)) {
                uint8_t& flags = widget->mLayers[Vx::tHudTexture::LAYER_BASE].mFlags;
                constexpr uint8_t kBit = Vx::tHudTexture::cTextureInfo::FLAG_FLIP_U;
                // The operators widen to int, so the result is cast back to a byte. The other flag
                // bits keep their state.
                flags = on != 0 ? static_cast<uint8_t>(flags & ~kBit) : static_cast<uint8_t>(flags | kBit);
            }
            return;
        }
        case 25:  // hudMsg_waitText
            waitText(s, r, ip);
            return;
        case 26:    // hudFont_setFontKind
        case 29:    // hudFont_setRegionWidth
        case 30: {  // hudFont_setRegionHeight
            int64_t handle = 0, value = 0;
            s->getRegisterRef(r, ip, handle, value);
            if (s->hasFault()) return;
            auto* font = widgetAs<Vx::tHudFont>(handle);
            if (!font) return;
            if (command == 26) font->mFontKind = static_cast<uint8_t>(value);
            // The region's sides are cut to 16 bits, so a width of 70000 would arrive as 4464.
            if (command == 29) font->setRegionWidth(static_cast<uint16_t>(value));
            if (command == 30) font->setRegionHeight(static_cast<uint16_t>(value));
            return;
        }
        case 28: {  // hudFont_easeOutlineColor
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const EASING_BLOCK_T block = in.easing();
            const uint32_t colour = in.word();
            if (!in.ok()) return;
            if (auto* font = widgetAs<Vx::tHudFont>(handle)) hudScript::easeTo(font->mOutlineColor, block, Vx::Color(colour));
            return;
        }
        case 31:    // hudWin_getTitleFont
        case 32: {  // hudWin_getTitleFontR
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            // Cleared first, so that a handle of no window leaves 0 as the result.
            setResult(r, 0);
            auto* window = widgetAs<Vx::tHudWindow>(handle);
            if (!window) return;
            // 31 makes the title when the window has none, while 32 only asks for the one that is
            // there.
            if (command == 31 && !window->getTitleFont()) window->createTitle();
            setResult(r, handOut(window->getTitleFont()));
            return;
        }
        case 33:    // hudMsg_getTextFont
        case 40:    // hudMsg_getSubFont
        case 41: {  // hudMsg_killSubFont
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            // 41 has no result, so its register must not be written.
            if (command != 41) setResult(r, 0);
            auto* box = widgetAs<Vx::tHudMsgBox>(handle);
            if (!box) return;
            if (command == 33) setResult(r, handOut(box->getTextWidget()));
            if (command == 40) setResult(r, handOut(box->getSubFont()));
            if (command == 41) box->killSubFont();
            return;
        }
        case 34:  // hudMsg_setText
        case 35:  // hudMsg_setTextR
        case 36:  // hudMsg_addText
        case 37:  // hudMsg_setCsvText
        case 38:  // hudMsg_setCsvTextR
        case 39:  // hudMsg_addCsvText
            setMessage(s, r, ip, command);
            return;
        case 42:  // hudNum_setTexture
            setNumberTexture(s, r, ip);
            return;
        case 43:    // hudNum_setSpacing
        case 46:    // hudGauge_setValue
        case 48:    // hudGauge_setDisplay
        case 72:    // hudScroll_setPos
        case 73:    // hudScroll_setRate
        case 81: {  // hudGauss_setDispersion
            int64_t handle = 0;
            double value = 0.0;
            s->getPointerOperand2(r, ip, handle, value);
            if (s->hasFault()) return;
            // The operand is a double while the widgets keep floats, so the value is narrowed once
            // for all six commands.
            const auto f = static_cast<float>(value);
            if (command == 43) {
                if (auto* number = widgetAs<Vx::iHudTexNum>(handle)) number->mSpacing = f;
            } else if (command == 46 || command == 48) {
                // Both gauge commands need the same cast, so it is made once. The null test is
                // repeated with each command.
                auto* gauge = widgetAs<Vx::iHudGauge>(handle);
                if (gauge && command == 46) gauge->mValue.setNow(f);
                if (gauge && command == 48) gauge->mFillFactor.setValue(f);
            } else if (command == 72 || command == 73) {
                auto* scroll = widgetAs<Vx::tHudVScroll>(handle);
                // 72 writes the offset directly, while 73 goes through the widget's setScrollRate.
                if (scroll && command == 72) scroll->mScrollOffset = f;
                if (scroll && command == 73) scroll->setScrollRate(f);
            } else if (auto* blur = widgetAs<Vx::tHudGauss>(handle)) {
                blur->mDispersion.setValue(f);
            }
            return;
        }
        case 44: {  // hudNum_setValue
            int64_t handle = 0, value = 0;
            s->getRegisterRef(r, ip, handle, value);
            if (s->hasFault()) return;
            // Works only on tHudTexNumI, while 42 and 43 accept any iHudTexNum. The value is cut
            // to 32 bits.
            if (auto* number = widgetAs<Vx::tHudTexNumI>(handle)) number->mValue = static_cast<int32_t>(value);
            return;
        }
        case 45:    // hudGauge_getValue
        case 71: {  // hudScroll_getPos
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            // A missing widget, or one of the wrong kind, leaves this 0.0, which is stored like
            // any other result.
            double value = 0.0;
            if (command == 45) {
                if (const auto* gauge = widgetAs<Vx::iHudGauge>(handle)) value = gauge->mValue.mNow;
            } else if (const auto* scroll = widgetAs<Vx::tHudVScroll>(handle)) {
                value = scroll->mScrollOffset;
            }
            setFloatResult(r, value);
            return;
        }
        case 47: {  // hudGauge_setRange
            int64_t handle = 0;
            double low = 0.0;
            s->getPointerOperand2(r, ip, handle, low);
            const double high = s->getFloatOperand(r, ip);
            if (s->hasFault()) return;
            if (auto* gauge = widgetAs<Vx::iHudGauge>(handle)) {
                // Only the limits are written. The value the gauge holds is not set again here, so
                // a script that wants another one follows with 46.
                gauge->mValue.mMin = static_cast<float>(low);
                gauge->mValue.mMax = static_cast<float>(high);
            }
            return;
        }
        case 49:    // hudGauge_easeDisplay
        case 82: {  // hudGauss_easeDispersion
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const EASING_BLOCK_T block = in.easing();
            const float target = in.real();
            if (!in.ok()) return;
            if (command == 49) {
                // Eases the same mFillFactor that 48 sets at once; the gauge's value in mValue is
                // left alone.
                if (auto* gauge = widgetAs<Vx::iHudGauge>(handle)) hudScript::easeTo(gauge->mFillFactor, block, target);
            } else if (auto* blur = widgetAs<Vx::tHudGauss>(handle)) {
                hudScript::easeTo(blur->mDispersion, block, target);
            }
            return;
        }
        case 50:    // hudGauge_getChildA
        case 51: {  // hudGauge_getChildB
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            const auto* gauge = widgetAs<Vx::tHudGaugeRect>(handle);
            // Only a tHudGaugeRect has these two children. For a missing or different gauge the
            // child stays null.
            Vx::tHudBase* child = !gauge ? nullptr : command == 50 ? gauge->getBar() : gauge->getOverlay();
            setBoth(r, handOut(child));
            return;
        }
        default:
            break;
    }

    // Choices, scroll texts, radar charts, blur panels, selectors and balloons.
    switch (command) {
        case 52:    // hudChoice_setCursorPreset
        case 54:    // hudChoice_setCursor
        case 58:    // hudChoice_addAnswerId
        case 62:    // hudChoice_setNoCancel
        case 67: {  // hudChoice_findUserId
            int64_t handle = 0, value = 0;
            s->getRegisterRef(r, ip, handle, value);
            if (s->hasFault()) return;
            // Of these commands only 58 and 67 have a result; it starts as 0 and is replaced on
            // success.
            if (command == 58 || command == 67) setResult(r, 0);
            auto* choice = widgetAs<Vx::tHudChoice>(handle);
            if (!choice) return;
            if (command == 52) choice->mSelectPreset = static_cast<uint8_t>(value);
            // The cursor is cut to eight bits and not compared with the number of answers. The
            // jump command does its own check against the size of its table.
            if (command == 54) choice->mCursor = static_cast<uint8_t>(value);
            if (command == 62) choice->mCancelDisabled = value != 0 ? 1 : 0;
            if (command == 58) {
                Vx::tHudFont* font = choice->addAnswer();
                // The new answer is the last one, so its record is found at count - 1. Without a
                // new widget no record is touched, as the last one would then belong to an older
                // answer.
                if (font) choice->getAnswer(choice->getAnswerCount() - 1)->mValue = static_cast<int32_t>(value);
                setResult(r, handOut(font));
            }
            if (command == 67) {
                for (size_t i = 0; i < choice->getAnswerCount(); ++i) {
                    const Vx::tHudChoice::ANSWER_T* answer = choice->getAnswer(i);
                    // The first answer with the id wins when several share it. Only the low 32
                    // bits of the operand are compared.
                    if (answer->mValue != static_cast<int32_t>(value)) continue;
                    setResult(r, handOut(answer->mpWidget));
                    break;
                }
            }
            return;
        }
        case 53:    // hudChoice_getCursor
        case 55:    // hudChoice_getCursorHud
        case 56:    // hudChoice_getAnswerCount
        case 57:    // hudChoice_addAnswer
        case 59:    // hudChoice_isMoved
        case 60:    // hudChoice_isDecided
        case 63: {  // hudChoice_isCancelled
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            auto* choice = widgetAs<Vx::tHudChoice>(handle);
            // Stays 0 without a choice, and the code below stores it in the way the command
            // requires.
            uint64_t value = 0;
            if (choice) {
                if (command == 53) value = choice->mCursor;
                if (command == 55) value = handOut(choice->getHighlight());
                if (command == 56) value = choice->getAnswerCount();
                // The only command of this case that changes the choice: it adds an answer and
                // gives back its widget.
                if (command == 57) value = handOut(choice->addAnswer());
                if (command == 59) value = choice->isChanged() ? 1 : 0;
                if (command == 60) value = choice->getResult() == Vx::tHudChoice::RESULT_DECIDED ? 1 : 0;
                if (command == 63) value = choice->getResult() == Vx::tHudChoice::RESULT_CANCELLED ? 1 : 0;
            }
            // The commands store their results in three ways: 53 and 55 through setBoth, 56 and 57
            // through setResult, and the three yes or no queries through setFlag.
            if (command == 53 || command == 55) setBoth(r, value);
            if (command == 56 || command == 57) setResult(r, value);
            // Within this case the test covers just 59, 60 and 63.
            if (command >= 59) setFlag(r, value);
            return;
        }
        case 61:  // hudChoice_jump
            choiceJump(s, r, ip);
            return;
        case 64:  // hudChoice_setSound
        case 65:  // hudChoice_getUserId
        case 66:  // hudChoice_setUserId
            answerById(s, r, ip, command);
            return;
        case 68: {  // hudChoice_setAnswerSound: A names an answer record of a live choice
            int64_t record = 0, sound = 0;
            s->getRegisterRef(r, ip, record, sound);
            if (s->hasFault()) return;
            // The record is reached by its address alone, so the address is first searched for
            // among the live choices. One that is not found is ignored.
            if (Vx::tHudChoice::ANSWER_T* answer = findAnswerRecord(static_cast<uint64_t>(record)))
                answer->mSound = static_cast<int16_t>(sound);
            return;
        }
        case 69: {  // hudScroll_clear
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            if (auto* scroll = widgetAs<Vx::tHudVScroll>(handle)) scroll->clearRows();
            return;
        }
        case 70: {  // hudScroll_setText: the second string is not used
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const char* text = in.string();
            // Read only to bring ip past it; the next instruction would otherwise be decoded from
            // inside the string.
            in.string();
            if (!in.ok()) return;
            if (auto* scroll = widgetAs<Vx::tHudVScroll>(handle)) scroll->setText(text, true);
            return;
        }
        case 74:  // hudRadar_setValue
        case 75:  // hudRadar_easeValue
        case 76:  // hudRadar_setGraph
        case 77:  // hudRadar_easeGraph
        case 78:  // hudRadar_setEntry
            radarCommand(s, r, ip, command);
            return;
        case 79: {  // hudGauss_setTargetSize: the targets' GPU objects follow on the main thread
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const uint32_t width = in.word();
            const uint32_t height = in.word();
            if (!in.ok()) return;
            // Both sides are cut to 16 bits on the way to createTargets.
            if (auto* blur = widgetAs<Vx::tHudGauss>(handle))
                blur->createTargets(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
            return;
        }
        case 80: {  // hudMsg_setSubFont
            int64_t handle = 0, font = 0;
            s->getRegisterRef(r, ip, handle, font);
            if (s->hasFault()) return;
            auto* box = widgetAs<Vx::tHudMsgBox>(handle);
            auto* child = widgetAs<Vx::tHudFont>(font);
            // A handle of 0 passes null on purpose, while any other handle must be a text widget.
            // A bad handle therefore leaves the box's sub font alone instead of clearing it.
            if (box && (font == 0 || child)) box->setSubFont(child);
            return;
        }
        case 100:  // hudBalloon_attachLike
        case 101:  // hudBalloon_attachChr
        case 102:  // hudBalloon_attachModel
            attachBalloon(s, r, ip, command);
            return;
        default:
            // The range is tested before the call, because selectorCommand would read an operand
            // for any number it is given and ip would no longer stand at the instruction to be
            // reported.
            if (command >= 83 && command <= 99 && selectorCommand(s, r, ip, command)) return;
            // Past the table, and commands whose objects are not there yet: reported, and the
            // thread's run ends for the frame on it.
            s->undefinedCommand(ip);
            return;
    }
}
