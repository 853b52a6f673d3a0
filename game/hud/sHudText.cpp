// The game HUD's text operations: inline codes, menu rows, kanji numerals and temperatures.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "PAD_CONFIG_T.h"
#include "file/cResourceCsv.h"
#include "graphics/sTexture.h"
#include "hud/sHud.h"
#include "sConfig.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "widget/cHudMenuRowData.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"

namespace {

constexpr const char* kGameTextPath = "Text/Game.csvtxt";
constexpr const char* kSystemTextPath = "Text/System.csvtxt";
constexpr const char* kKohakuIconPath = "Hud/Icon/Kohaku.zktex";
constexpr float kMenuIconSize = 32.0f;
constexpr uint8_t kKohakuFontKind = 3;

// The whole number nearest to the value, halves upwards (so -3.2 is -3 and -2.5 is -2),
// saturated at the 64-bit range; a value that is no number gives 0.
int64_t roundedWhole(float value) {
    // Widened to double before the half is added: in float, 0.49999997 + 0.5 rounds up to 1 and
    // would give 1, while in double it stays below 1 and gives 0.
    const double rounded = std::floor(static_cast<double>(value) + 0.5);
    // Tested first because a NaN fails both range checks below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(rounded)) return 0;
    // The limits lie just inside the 64-bit range of about 9.223e18, so a value that reaches the
    // cast is sure to fit.
    if (rounded <= -9.2e18) return INT64_MIN;
    if (rounded >= 9.2e18) return INT64_MAX;
    return static_cast<int64_t>(rounded);
}

bool isFahrenheit() {
    const sConfig* config = sConfig::get();
    return config && (config->mFlags & sConfig::FLAG_TEMPERATURE_F);
}

// For example 20 degrees Celsius stays 20 or becomes 20 * 1.8 + 32 = 68.
float toPlayersUnit(float celsius, bool fahrenheit) {
    return fahrenheit ? celsius * 1.8f + 32.0f : celsius;
}

const std::string& systemText(const std::string& code) {
    return Vx::cResourceCsv::getResourceText(kSystemTextPath, code);
}

}  // namespace

// Turns an inline code such as ~Name~ into the picture to draw in its place. The name's hash is
// tried as a button of the active pad first and as a HUD icon second, so a button wins if both
// know it. The result is reset at the start, so a code that is not found leaves the default value.
void sHud::getExCodeCb(Vx::sFont::EXCODE_T& result, const char* text) {
    result = Vx::sFont::EXCODE_T();
    if (!text || text[0] != '~') return;
    const char* name = text + 1;
    if (*name == '\0') {
        VX_ERROR("sHud::getExCodeCb: 特殊コード終端異常");
        return;
    }
    // Without a closing tilde the rest of the text is the name: "~abc~def" and "~abc" both give
    // "abc".
    const char* close = std::strchr(name, '~');
    const size_t length = close ? static_cast<size_t>(close - name) : std::strlen(name);
    const uint32_t hash = Vx::hashString(std::string(name, length));
    const Vx::sTexture* textures = Vx::sTexture::get();

    if (sConfig* config = sConfig::get()) {
        if (const PAD_CONFIG_T* pad = config->getActivePadConfig()) {
            PAD_CONFIG_T::ICON_T icon;
            if (pad->getButtonIcon(hash, icon)) {
                // The button's picture is a rectangle within a larger texture, x and y being its
                // corner and z and w its size. Without the texture manager the view is null, but
                // the rectangle and size are still filled in.
                result.mpView = textures ? textures->getTextureView(icon.mTexture) : nullptr;
                result.mU = icon.mRect.x;
                result.mV = icon.mRect.y;
                result.mUvWidth = icon.mRect.z;
                result.mUvHeight = icon.mRect.w;
                result.mSize = icon.mScale;
                return;
            }
        }
    }

    const sHud* hud = sHud::get();
    const int32_t texture = hud ? hud->findIcon(hash) : 0;
    // Texture 0 means that no icon has this hash.
    if (texture == 0) return;
    result.mpView = textures ? textures->getTextureView(static_cast<uint32_t>(texture)) : nullptr;
    result.mU = 0.0f;
    result.mV = 0.0f;
    result.mUvWidth = 1.0f;
    result.mUvHeight = 1.0f;
    result.mSize = Vx::Vec2(1.0f, 1.0f);
}

// Converts before rounding, so the shown number is right in the player's unit: 21.4 Celsius in
// Fahrenheit is 70.52, shown as 71 when integer is non-zero and as 70.5 otherwise.
std::string sHud::makeValueText(float celsius, int32_t integer) {
    const bool fahrenheit = isFahrenheit();
    const float value = toPlayersUnit(celsius, fahrenheit);
    std::string text = Vx::cResourceCsv::getResourceText(
        kGameTextPath, fahrenheit ? "TemperatureFormat_F" : "TemperatureFormat_C");
    const std::string number =
        integer ? std::to_string(roundedWhole(value)) : Vx::formatString("%0.1f", static_cast<double>(value));
    Vx::replaceFirst(text, "~Value~", number);
    return text;
}

// Each end is converted and rounded by itself, and always to a whole number: 10 to 15.5 Celsius
// reads 10 and 16, or 50 and 60 in Fahrenheit (59.9 rounded).
std::string sHud::makeRangeText(Vx::cRangeValue<float> range) {
    const bool fahrenheit = isFahrenheit();
    std::string text = Vx::cResourceCsv::getResourceText(
        kGameTextPath, fahrenheit ? "TemperatureRangeFormat_F" : "TemperatureRangeFormat_C");
    Vx::replaceFirst(text, "~ValueMin~", std::to_string(roundedWhole(toPlayersUnit(range.mMin, fahrenheit))));
    Vx::replaceFirst(text, "~ValueMax~", std::to_string(roundedWhole(toPlayersUnit(range.mMax, fahrenheit))));
    return text;
}

// Spells a number in kanji by putting pieces in front of the result, from the units up. 12045
// gives 5, then 4 Jyu, nothing for the zero, 2 Sen, then Man and 1, which reads 1 Man 2 Sen 4 Jyu
// 5. Text languages other than 0 get plain digits, including for negative numbers, which are empty
// here.
std::string sHud::makeKansuuji(int32_t number) {
    if (Vx::hudTextLanguage() != 0) return std::to_string(number);
    if (number == 0) return systemText("Kansuuji_0");
    if (number < 0) return std::string();

    // Indexed by place / 4. An int32_t has at most ten digits, so the index stays at 2 or below.
    static const char* const kGroupWords[] = {nullptr, "Kansuuji_Man", "Kansuuji_Oku", "Kansuuji_Chou",
                                              "Kansuuji_Kei"};
    static const char* const kPlaceWords[] = {nullptr, "Kansuuji_Jyu", "Kansuuji_Hyaku", "Kansuuji_Sen"};
    std::string result;
    // The digits from the units up; n holds the digits not yet written.
    int32_t n = number;
    for (uint32_t place = 0; n > 0; ++place, n /= 10) {
        const int32_t digit = n % 10;
        const uint32_t inGroup = place % 4;
        // Goes in before the digit, since later pieces land further left. A group of four zeros
        // gets no word: for 100000000, n is 10000 at place 4, so Man is left out and the result is
        // 1 Oku.
        if (inGroup == 0 && place > 0 && n % 10000 > 0) result.insert(0, systemText(kGroupWords[place / 4]));
        // A one before Jyu, Hyaku or Sen is not written, so 110 is Hyaku Jyu; in a group's lowest
        // place it is, so 10000 is 1 Man.
        if (inGroup != 0 && digit == 1) {
            result.insert(0, systemText(kPlaceWords[inGroup]));
        } else if (digit != 0) {
            std::string piece = systemText("Kansuuji_" + std::to_string(digit));
            if (inGroup != 0) piece += systemText(kPlaceWords[inGroup]);
            result.insert(0, piece);
        }
    }
    return result;
}

// Adds an optional icon column and then the text column. The text is thus column 1 with an icon,
// where getMenuRowChoice looks for it, and column 0 without one.
Vx::cHudMenuRowData* sHud::addMenuRow(Vx::tHudMenu& menu, const MENU_ROW_T& row) {
    Vx::cHudMenuRowData* added = menu.addRow();
    added->mUserValue64[0] = row.mUserValue;
    if (row.mIcon != 0) {
        auto* icon = added->addColumn<Vx::cHudMenuColumnTexture>();
        Vx::cHudMenuColumnTexture::IMAGE_T image;
        image.mWidth = kMenuIconSize;
        image.mHeight = kMenuIconSize;
        image.mTextureId = static_cast<uint32_t>(row.mIcon);
        icon->mImages.push_back(image);
    }
    auto* column = added->addColumn<Vx::cHudMenuColumnStr>();
    if (Vx::tHudFont* font = column->getFont()) {
        if (row.mbNoRuby) font->mFontFlags |= Vx::tHudFont::FONT_RUBY_DISABLE;
        if (row.mbOwnColors) {
            font->mColor[0].setValue(row.mTextColor);
            font->mOutlineColor.setValue(row.mOutlineColor);
        }
    }
    column->setText(row.mText);
    // The column layout belongs to the menu, not to the row, so this affects the other rows too.
    if (menu.mColumnLayout.size() >= 2) {
        Vx::HUD_MENU_COLUMN_LAYOUT_T& layout = menu.mColumnLayout[1];
        layout.mFlags = static_cast<uint8_t>((layout.mFlags | Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH) &
                                             ~Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_ALIGN_UNSET);
        layout.mAlign = 0;
    }
    return added;
}

// With the icon and text from addMenuRow in front, the amount is column 2, which is the layout
// entry adjusted below.
Vx::cHudMenuRowData* sHud::addKohakuRow(Vx::tHudMenu& menu, int32_t amount) {
    MENU_ROW_T row;
    row.mText = Vx::cResourceCsv::getResourceText(kGameTextPath, "Kohaku");
    row.mIcon = static_cast<int32_t>(Vx::sTexture::nameToId(kKohakuIconPath));
    Vx::cHudMenuRowData* added = addMenuRow(menu, row);
    auto* column = added->addColumn<Vx::cHudMenuColumnI>();
    column->mValue.setNow(amount);
    if (Vx::tHudFont* font = column->getFont()) font->mFontKind = kKohakuFontKind;
    if (menu.mColumnLayout.size() >= 3) {
        Vx::HUD_MENU_COLUMN_LAYOUT_T& layout = menu.mColumnLayout[2];
        layout.mFlags = static_cast<uint8_t>(layout.mFlags & ~Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_ALIGN_UNSET);
        layout.mAlign = 2;
    }
    return added;
}

// Gives the entry of the row's choice list that its text column currently points at, or null if
// the row, the list, the column or the index does not fit.
void* sHud::getMenuRowChoice(const Vx::cHudMenuRowData* row) {
    if (!row) return nullptr;
    // The user value is read back as an address, so it must be 0 or point to a ROW_CHOICES_T that
    // is still alive; any other number would be dereferenced as well.
    const auto* choices =
        reinterpret_cast<const ROW_CHOICES_T*>(static_cast<uintptr_t>(row->mUserValue64[0]));
    if (!choices || row->mColumns.size() < 2) return nullptr;
    const auto* column = dynamic_cast<const Vx::cHudMenuColumnStr*>(row->mColumns[1].get());
    if (!column || column->mCurrent >= choices->size()) return nullptr;
    return (*choices)[column->mCurrent];
}
