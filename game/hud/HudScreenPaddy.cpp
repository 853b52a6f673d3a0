// The screen commands of the paddy and rice pages: soil and manure, the rice status, the
// daily report, the harvest comparison and the harvest detail.
#include "hud/HudScreenPaddy.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboIne.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboResult.h"
#include "farming/cSpecTanboSoil.h"
#include "file/cResourceCsv.h"
#include "flow/iGame.h"
#include "graphics/sTexture.h"
#include "hud/HudScreenCommands.h"
#include "hud/sHud.h"
#include "items/cDbItem.h"
#include "items/cKeyItemDatabase.h"
#include "items/cSpecDb.h"
#include "items/iSkillDatabase.h"
#include "math/Color.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudGauge.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudRadarChart.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"

namespace HudScreen {

namespace {

constexpr const char* kTanboText = "Text/Tanbo/Tanbo.csvtxt";
constexpr const char* kSoilworkText = "Text/Tanbo/Soilwork.csvtxt";
constexpr float kEaseFrames = 40.0f;
constexpr uint32_t kBlack = 0xFF000000u;
// A rise flashes green, a fall red.
constexpr uint32_t kRiseFlash[2] = {0xFF008B00u, 0xFF003000u};
constexpr uint32_t kFallFlash[2] = {0xFF8B0000u, 0xFF300000u};
// The soil chart with and without a manure at work: body, outline.
constexpr uint32_t kSoilColours[2][2] = {{0x8000C0FFu, 0xC040C0FFu}, {0x80F0FF80u, 0xC040FF80u}};
// Below this share of its capacity the soil starves the rice.
constexpr float kStarvingRatio = 0.25f;

// Null before there is an sSpec; the callers in this file test the result and leave their widgets
// untouched then.
const cSpecTanbo* currentTanbo() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// Gives null both when the group has no widget of that name and when the widget found is of
// another type, so one test at the caller covers a layout that lacks the widget or uses a
// different kind.
template <class T>
T* findWidget(const Vx::cHudGroup& group, const std::string& name) {
    return dynamic_cast<T*>(group.findHudByName(name));
}

// Eases a colour towards a new value, back and forth; one already there stops.
void easeColour(Vx::cEasing<Vx::Color>& colour, uint32_t to) {
    // The comparison is with the colour shown at this moment. A loop left running would carry it
    // away from the target again, so the easing is switched off instead of being restarted.
    const Vx::Color target(to);
    if (colour.mCurrent == target) {
        colour.mMode = Vx::iEasing::NoActive;
        return;
    }
    colour.playFromCurrent(Vx::iEasing::Loop, kEaseFrames, Vx::iEasing::Linear, 0.0f, target, true);
}
// Swings between two colours, starting at the first.
void flashColour(Vx::cEasing<Vx::Color>& colour, const uint32_t (&pair)[2]) {
    colour.play(Vx::iEasing::Loop, kEaseFrames, Vx::iEasing::Linear, 0.0f, Vx::Color(pair[0]),
                Vx::Color(pair[1]), true);
}
void setColour(Vx::tHudFont& font, uint32_t colour) {
    font.mColor[0].setValue(Vx::Color(colour));
}

// A layout without the named font is skipped silently, so a page may leave out labels it doesn't
// need.
void setPlain(const Vx::cHudGroup& group, const std::string& name, const std::string& text) {
    if (auto* font = findWidget<Vx::tHudFont>(group, name)) font->setText(text);
}

// The daily report's quality labels: each quality and its gain since the record before.
void showDailyGains(const Vx::cHudGroup& group, const cSpecTanboIneGrow& rice) {
    auto* chart = findWidget<Vx::tHudRadarChart>(group, "IneGraph");
    if (!chart) return;
    // Masking with the count minus one wraps an index only while kRecordCount is a power of two;
    // changing it to another size needs a modulo here.
    constexpr uint8_t kMask = cSpecTanboIneGrow::kRecordCount - 1;
    const uint8_t head = rice.mRecordIndex & kMask;
    // The record before the newest sits one place after it, so the ring is read as filling
    // downwards. With a count of 8, for instance, a head of 7 wraps to 0.
    const uint8_t before = (head + 1) & kMask;
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) {
        Vx::tHudFont* label = chart->getSecondLabel(i);
        if (!label) continue;
        const int32_t gain = rice.ParameterRecords[head][i] - rice.ParameterRecords[before][i];
        label->setText(Vx::formatString("%d(+%d)", static_cast<int32_t>(rice.Potential[i]), gain));
    }
}

// Shows or hides the warning about poor soil and, while it shows, may also queue two log messages.
// A ratio of exactly 0.25 already hides it, while 0.24 shows it.
void showNutrientNotice(const Vx::cHudGroup& group, const cSpecTanboSoil& soil) {
    Vx::tHudBase* notice = group.findHudByName("Notice");
    if (!notice) return;
    if (soil.getNutorientRatio() >= kStarvingRatio) {
        notice->mHudF |= Vx::tHudBase::HUDF_HIDE;
        return;
    }
    // The notice is made visible before the event flag is looked at, so the flag silences the log
    // messages below and not the notice itself.
    notice->mHudF &= ~Vx::tHudBase::HUDF_HIDE;
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    // With no sSpec or no event state the flag counts as not set, and the messages still go out.
    if (event && event->getFlag(Vx::hashStringConst("Soilwork_ManuringFirst"))) return;
    iGame* game = iGame::get();
    if (!game) return;
    for (const char* code : {"Ine_DailyReport_Log_Nutorient_0", "Ine_DailyReport_Log_Nutorient_1"})
        game->mMsgSystem.addMessage(Vx::cResourceCsv::getResourceText(kTanboText, code), -1);
}

// --- the paddy's states and living things as menus of two cells a row

// The single-precision limits the rates are compared with (a double of exactly 0.3 is still
// below 0.3f).
constexpr double kListedRate = 0.05f;
// Lower bounds of severities 1, 2 and 3, in rising order; severityOf stops at the first one not
// reached, so the order matters.
constexpr double kSeverityLimits[3] = {0.3f, 0.55f, 0.8f};
// Indexed by severity: green, yellow, orange, red. It needs one entry more than kSeverityLimits.
constexpr uint32_t kSeverityBars[4] = {0xFF50C050u, 0xFFCDCD32u, 0xFFE69128u, 0xFFDE3920u};
// In this pair and the next two, the first colour is the text and the second its outline.
constexpr uint32_t kGreyText[2] = {0xFF6C6C6Cu, 0xFFF0F0F0u};
constexpr uint32_t kGoodText[2] = {0xFF006000u, 0xFFE0FFE0u};
constexpr uint32_t kBadText[2] = {0xFF802000u, 0xFFFFE0E0u};
constexpr float kCellIconSize = 32.0f;
constexpr float kGaugeWidth = 256.0f;
constexpr float kGaugeHeight = 16.0f;
constexpr uint32_t kGaugeColour = 0xFF383838u;
constexpr const char* kGaugeMask = "Hud/Action/Gauge/Enemy_Mask.zktex";
constexpr const char* kGaugeFrame = "Hud/Action/Gauge/Enemy_Frame.zktex";
// The gauge column's margins, a signed byte as layouts store them.
constexpr auto kGaugeMargin = static_cast<int8_t>(216);
constexpr const char* kEmptyCell = "      ----";

// Counts how many limits the rate has reached, giving 0 to 3. A rate of 0.6 passes the first two
// limits and stops at the third, so it gives 2.
uint8_t severityOf(double rate) {
    uint8_t severity = 0;
    while (severity < 3 && rate >= kSeverityLimits[severity]) ++severity;
    return severity;
}

// One listed record: its text key, rate, trend sign and whether it does the rice good.
struct STATE_CELL_T {
    // Key of the record's name in kTanboText, not the text itself.
    std::string mCode;
    // Sets both the length of the gauge and, through severityOf, its colour and whether the text
    // is tinted.
    double mRate = 0.0;
    // Below zero shows the debuff icon, above zero the buff icon, and zero leaves the icon column
    // without an image.
    int8_t mSign = 0;
    // Picks the green or the red text pair, and has no effect at severity 0, where the text is
    // grey.
    bool mbGood = false;
};

void addTextColumn(Vx::cHudMenuRowData& row, const std::string& text, uint32_t colour, uint32_t outline) {
    auto* column = row.addColumn<Vx::cHudMenuColumnStr>();
    column->setText(text);
    if (Vx::tHudFont* font = column->getFont()) {
        font->mColor[0].setValue(Vx::Color(colour));
        font->mOutlineColor.setValue(Vx::Color(outline));
    }
}

// Adds exactly three columns: text, trend icon and gauge. fillStateMenu lays the menu out in steps
// of three, so a column added or dropped here must be matched in addEmptyCell and in the layout
// loop.
void addStateCell(Vx::cHudMenuRowData& row, const STATE_CELL_T& cell) {
    const uint8_t severity = severityOf(cell.mRate);
    // The lowest severity is grey whether the record is good or bad; the choice between green and
    // red starts at severity 1.
    const uint32_t(&colours)[2] = severity == 0 ? kGreyText : cell.mbGood ? kGoodText : kBadText;
    auto* text = row.addColumn<Vx::cHudMenuColumnStr>();
    text->setTextFromCsv(kTanboText, cell.mCode);
    if (Vx::tHudFont* font = text->getFont()) {
        font->setPrefix("~Leader~");
        font->mColor[0].setValue(Vx::Color(colours[0]));
        font->mOutlineColor.setValue(Vx::Color(colours[1]));
    }
    // The column is added even when there is no trend to show, because the gauge has to stay the
    // third column of the cell.
    auto* icon = row.addColumn<Vx::cHudMenuColumnTexture>();
    if (cell.mSign != 0) {
        Vx::cHudMenuColumnTexture::IMAGE_T image;
        image.mWidth = kCellIconSize;
        image.mHeight = kCellIconSize;
        image.mTextureId = Vx::sTexture::nameToId(cell.mSign < 0 ? "Hud/Icon/Status_Debuff.zktex"
                                                                 : "Hud/Icon/Status_Buff.zktex");
        icon->mImages.push_back(image);
    }
    auto* bar = row.addColumn<Vx::cHudMenuColumnHud>();
    if (auto* gauge = dynamic_cast<Vx::iHudGauge*>(bar->getHud())) {
        gauge->mWidth = kGaugeWidth;
        gauge->mHeight = kGaugeHeight;
        gauge->mColor[0].setValue(Vx::Color(kGaugeColour));
        // The mask goes on the gauge here and again on its fill bar below, since each is a texture
        // widget with layers of its own.
        gauge->mLayers[Vx::tHudTexture::LAYER_MASK].setTexture(Vx::loadHudTexture(kGaugeMask));
        if (auto* rect = dynamic_cast<Vx::tHudGaugeRect*>(gauge)) {
            if (Vx::tHudTexture* frame = rect->getOverlay()) {
                frame->mWidth = kGaugeWidth;
                frame->mHeight = kGaugeHeight;
                frame->mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(Vx::loadHudTexture(kGaugeFrame));
            }
            if (Vx::tHudTexture* fill = rect->getBar()) {
                fill->mLayers[Vx::tHudTexture::LAYER_MASK].setTexture(Vx::loadHudTexture(kGaugeMask));
                // The bar is coloured by severity alone, so a good record with a high rate also
                // gets the red bar; its text colour is what tells the two apart.
                fill->mColor[0].setValue(Vx::Color(kSeverityBars[severity]));
            }
        }
        // Squeezes the rate into the part of the gauge from 0.16 to 0.82, so a rate of 0 still
        // shows some bar and a rate of 1 does not reach the end. A rate of 0.5 gives 0.5 * 0.66 +
        // 0.16 = 0.49.
        gauge->mValue.setNow(static_cast<float>(cell.mRate) * 0.66f + 0.16f);
    }
}

// Stands in for a missing record with the same three columns as addStateCell, the last two blank,
// so that the columns of the row keep their places.
void addEmptyCell(Vx::cHudMenuRowData& row) {
    addTextColumn(row, kEmptyCell, kBlack, 0xFFFFFFFFu);
    addTextColumn(row, std::string(), kBlack, 0xFFFFFFFFu);
    addTextColumn(row, std::string(), kBlack, 0xFFFFFFFFu);
}

// Writes the layout of one column, with the same margin left and right. Columns can be laid out in
// any order, as the layout list is grown to reach the index first.
void layoutColumn(Vx::tHudMenu& menu, size_t index, uint8_t align, uint8_t flags, int8_t margin) {
    // Must come before the reference is taken: the entry may not exist yet, and growing the list
    // could move the entries.
    menu.ensureColumnLayout(index + 1);
    Vx::HUD_MENU_COLUMN_LAYOUT_T& layout = menu.mColumnLayout[index];
    layout.mFlags = flags;
    layout.mAlign = align;
    layout.mLeftMargin = margin;
    layout.mRightMargin = margin;
}

// Rebuilds the menu with the cells, two a row, the cursor back on the first cell.
void fillStateMenu(Vx::tHudMenu& menu, const std::vector<STATE_CELL_T>& cells, uint8_t gaugeAlign) {
    // The slot count is read before the rows are cleared and handed to buildSelectList at the end,
    // so the rebuilt menu asks for as many slots as it had. It is capped at 255 to fit the byte.
    const auto slots = static_cast<uint8_t>(std::min<size_t>(menu.getSlots().size(), 255));
    menu.clearRows();
    // An empty list still gets one row, with a placeholder in both cells; the loop below then adds
    // nothing.
    if (cells.empty()) {
        Vx::cHudMenuRowData* row = menu.addRow();
        addEmptyCell(*row);
        addEmptyCell(*row);
    }
    for (size_t i = 0; i < cells.size(); i += 2) {
        Vx::cHudMenuRowData* row = menu.addRow();
        // Numbers the rows from 0: the cells at 4 and 5 make row 2.
        row->mUserValue = static_cast<int32_t>(i / 2);
        addStateCell(*row, cells[i]);
        if (i + 1 < cells.size()) {
            addStateCell(*row, cells[i + 1]);
        } else {
            // With an odd number of cells the right half of the last row is filled by a
            // placeholder. Three cells give two rows, the second holding one record and one empty
            // cell.
            addEmptyCell(*row);
        }
    }
    using LAYOUT = Vx::HUD_MENU_COLUMN_LAYOUT_T;
    // Columns 0 to 2 are the left cell and 3 to 5 the right one. The text columns take the spare
    // width and are the ones flagged selectable, so icons and gauges are not.
    for (size_t cell = 0; cell < 2; ++cell) {
        layoutColumn(menu, cell * 3, 0, LAYOUT::FLAG_STRETCH | LAYOUT::FLAG_SELECTABLE, 0);
        layoutColumn(menu, cell * 3 + 1, 1, 0, 0);
        // kGaugeMargin is 216 read as a signed byte, which makes -40 on both sides of the gauge.
        layoutColumn(menu, cell * 3 + 2, gaugeAlign, 0, kGaugeMargin);
    }
    // The columns are reset after the layout entries are written and the select list is built
    // after the rows are in; the cursor is moved last, when the list it points into exists.
    menu.resetColumns();
    menu.buildSelectList(slots);
    menu.mTopRow = 0;
    menu.mCursor = 0;
    menu.mColumnCursor = 0;
    menu.applyCursorMove();
}

// --- the attack skills the rice is close to

constexpr const char* kPauseText = "Text/PauseMenu.csvtxt";
// This and the next constant are compared with getCategory to tell attack skills from soilwork
// skills.
constexpr uint8_t kAttackSkill = 7;
constexpr uint8_t kSoilworkSkill = 8;
constexpr uint8_t kValueFontKind = 3;
constexpr float kTitleScale = 0.9f;
constexpr uint32_t kShortColour = 0xFF00008Bu;
constexpr uint32_t kMetColour = 0xFF808080u;
// Indexed by the subcategory of an attack skill and appended to "Skill_Category_", so both the
// order and the spelling have to fit the data and the text table.
constexpr const char* kAttackKinds[] = {"Standard", "Rizavodi", "None", "Heisho", "Nousho", "Recipe"};
// The order of the value columns on the skill page. kColumnOrder in screenInasakuSkill has to
// follow it, or the numbers would stand under the wrong headings.
constexpr const char* kQualityAbbreviations[] = {"Ine_Taste_Abb", "Ine_Hardness_Abb", "Ine_Viscose_Abb",
                                                 "Ine_Appearance_Abb", "Ine_Fragrance_Abb"};

struct RANGE_T {
    float mMin;
    float mMax;
};
// A skill's requirements in their stored order (Strength, Vital, Magic, Eat, Luck), with each
// parameter's range and the rice quality that raises it.
struct REQUIREMENT_T {
    // The parameter values that stand for no potential and for full potential.
    RANGE_T mRange;
    // Index into the rice's Potential array.
    uint8_t mQuality;
};
// Entry i belongs to mLearn[i] of an attack skill, so the entries can't be reordered to suit the
// screen.
constexpr REQUIREMENT_T kRequirements[cSkillAttackDatabase::kLearnCount] = {
    {{1.0f, 999.0f}, cSpecTanboIne::QUALITY_TASTE},      {{1.0f, 999.0f}, cSpecTanboIne::QUALITY_HARDNESS},
    {{1.0f, 999.0f}, cSpecTanboIne::QUALITY_FRAGRANCE},  {{99.0f, 200.0f}, cSpecTanboIne::QUALITY_VISCOSE},
    {{1.0f, 999.0f}, cSpecTanboIne::QUALITY_APPEARANCE},
};

// The quality potential (0..9999) that gives a parameter value.
double toPotential(uint16_t value, const RANGE_T& range) {
    // An empty or reversed range gives 0 and keeps the division below from dividing by zero.
    const double span = static_cast<double>(range.mMax) - range.mMin;
    if (span <= 0.0) return 0.0;
    // Values outside the range are clamped to its ends, so a requirement of 0 asks for no
    // potential. For the range 1 to 999 a value of 500 lies at 499 / 998 = 0.5, which is 4999.5 of
    // 9999.
    return std::clamp((value - static_cast<double>(range.mMin)) / span, 0.0, 1.0) *
           cSpecTanboIne::kMaxQuality;
}

// Like addKeyed further down, but always black and with the text scaled on each axis, which the
// headings of the skill page need.
void addKeyedColumn(Vx::cHudMenuRowData& row, const char* path, const std::string& code, float scale) {
    auto* column = row.addColumn<Vx::cHudMenuColumnStr>();
    column->setTextFromCsv(path, code);
    if (Vx::tHudFont* font = column->getFont()) {
        font->mColor[0].setValue(Vx::Color(kBlack));
        font->mOutlineColor.setValue(Vx::Color(0xFFFFFFFFu));
        for (Vx::cEasing<float>& axis : font->mScale) axis.setValue(scale);
    }
}

// Returns a key into kPauseText, not a text. Subcategory 1 gives "Skill_Category_Rizavodi"; a
// subcategory past the table or a skill of another category gives an empty string, which the
// caller turns into a blank column.
std::string skillKindText(const iDatabase& skill) {
    if (skill.getCategory() == kAttackSkill) {
        const uint8_t kind = skill.mSubCategory;
        return kind < std::size(kAttackKinds) ? std::string("Skill_Category_") + kAttackKinds[kind]
                                              : std::string();
    }
    return std::string();
}

// --- the village meeting

constexpr const char* kGameText = "Text/Game.csvtxt";
constexpr const char* kMeetingText = "Text/Event/Mura/ImaOnly/Meeting.csvtxt";
constexpr uint32_t kHeadColour = 0xFF404040u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr const char* kRainfallNames[] = {"Standard", "Drought", "HeavyRain"};
// Runs from coldest to hottest. It is indexed by the stored tendency as well as by the result of
// swingOf, so both use the same five steps.
constexpr const char* kSwingNames[] = {"Cold", "Cool", "Normal", "Warm", "Hot"};
constexpr const char* kPrayerNames[] = {"None", "Rain", "Dry", "Cool"};
// Indexed by mMonth, which counts seasons from 0.
constexpr const char* kSeasonNames[] = {"Spring", "Summer", "Autumn", "Winter"};
// Inclusive upper limits of the first four swing names; whatever lies above the last one is the
// fifth.
constexpr float kSwingLimits[] = {-3.0f, -1.5f, 0.0f, 1.5f};
constexpr int32_t kPrayerDays = 3;

// Accepts null, so callers can pass a column's font straight in. A scale of 1 leaves the font's
// own scale as it is instead of setting it.
void colourFont(Vx::tHudFont* font, uint32_t colour, float scale = 1.0f) {
    if (!font) return;
    font->mColor[0].setValue(Vx::Color(colour));
    font->mOutlineColor.setValue(Vx::Color(kWhite));
    if (scale != 1.0f)
        for (Vx::cEasing<float>& axis : font->mScale) axis.setValue(scale);
}
void addKeyed(Vx::cHudMenuRowData& row, const char* path, const std::string& code, uint32_t colour) {
    auto* column = row.addColumn<Vx::cHudMenuColumnStr>();
    column->setTextFromCsv(path, code);
    colourFont(column->getFont(), colour);
}
// The shared heading of the tendency and the forecast menu. Its first cell is blank because it
// stands above the row labels, so the rows of both menus need a label, a rain and a temperature
// column in that order.
void addHeadRow(Vx::tHudMenu& menu) {
    Vx::cHudMenuRowData& title = *menu.createTitleRow();
    addTextColumn(title, std::string(), kHeadColour, kWhite);
    addKeyed(title, kGameText, "Weather_Rain", kHeadColour);
    addKeyed(title, kGameText, "Temperature", kHeadColour);
}

// Looks a name up in a fixed array. An index past the end falls back to the first entry, so odd
// saved data shows a default name instead of reading outside: index 3 in kRainfallNames gives
// "Standard".
template <class T>
const char* nameOf(const T& names, size_t index) {
    return names[index < std::size(names) ? index : 0];
}

// The share of rain shown in whole percent: 0 and 100 only at the ends.
int32_t rainPercent(float chance) {
    if (chance < 0.00001f) return 0;
    if (chance > 0.99999f) return 100;
    // Rounds to the nearest percent but keeps an uncertain chance away from 0 and 100. A chance of
    // 0.004 would round to 0 and shows 1; 0.997 would round to 100 and shows 99.
    return std::clamp(static_cast<int32_t>(chance * 100.0f + 0.5f), 1, 99);
}

// How far a forecast range's middle lies from the season's: 0 "Cold" .. 4 "Hot".
uint8_t swingOf(float offset) {
    // Takes the first limit that is not below the offset. An offset of -1.5 gives 1 (Cool), 0
    // gives 2 (Normal), and 0.1 already gives 3 (Warm).
    for (uint8_t k = 0; k < std::size(kSwingLimits); ++k)
        if (kSwingLimits[k] >= offset) return k;
    // Past the last limit, so an offset of 1.6 is "Hot".
    return 4;
}

// Fills heading and content in one go; screenMeetingTop calls it just when the page is built, so
// the tendency is not refreshed afterwards.
void buildTendency(Vx::tHudMenu& menu, const cSpecDate& date) {
    menu.clearRows();
    addHeadRow(menu);
    // Entry 0 belongs to the year of the current date; fillForecast reads entry 1 for the year
    // after.
    const TENDENCY_T& tendency = date.mTendencies[0];
    Vx::cHudMenuRowData& row = *menu.addRow();
    addKeyed(row, kGameText, "ClimateTendency", kBlack);
    addKeyed(row, kGameText, std::string("Rainfall_") + nameOf(kRainfallNames, tendency.mRainfall), kBlack);
    addKeyed(row, kGameText, std::string("TemperatureSwing_") + nameOf(kSwingNames, tendency.mTmpSwing),
             kBlack);
    for (size_t c = 0; c < 3; ++c) layoutColumn(menu, c, 1, 0, 0);
    menu.resetColumns();
    menu.buildSelectList(0);
}

// Makes the three day rows without values. fillForecast writes into them later and finds each cell
// by column position and type, so the column kinds and their order here have to stay in step with
// it.
void buildForecast(Vx::tHudMenu& menu) {
    menu.clearRows();
    addHeadRow(menu);
    for (int row = 0; row < 3; ++row) {
        Vx::cHudMenuRowData& added = *menu.addRow();
        addTextColumn(added, std::string(), kBlack, kWhite);
        auto* percent = added.addColumn<Vx::cHudMenuColumnI>();
        percent->mSuffix = "%";
        // These bounds match what rainPercent can return.
        percent->mValue.mMin = 0;
        percent->mValue.mMax = 100;
        if (Vx::tHudFont* font = percent->getFont()) {
            font->mFontKind = kValueFontKind;
            colourFont(font, kBlack, 1.1f);
        }
        auto* range = added.addColumn<Vx::cHudMenuColumnStr>();
        colourFont(range->getFont(), kBlack, 0.9f);
    }
    using LAYOUT = Vx::HUD_MENU_COLUMN_LAYOUT_T;
    layoutColumn(menu, 0, 2, LAYOUT::FLAG_STRETCH, 0);
    layoutColumn(menu, 1, 2, 0, 4);
    layoutColumn(menu, 2, 2, 0, 0);
    menu.resetColumns();
    menu.buildSelectList(0);
}

// Writes values into rows that already exist and adds none, so it can run again on each refresh.
// Row j is the day j days after the current date.
void fillForecast(Vx::tHudMenu& menu, const cSpecDate& date) {
    const std::vector<std::unique_ptr<Vx::cHudMenuRowData>>& rows = menu.getRows();
    for (size_t j = 0; j < 3 && j < rows.size(); ++j) {
        Vx::cHudMenuRowData& row = *rows[j];
        // Skips a row that does not have the three cells buildForecast gives it.
        if (row.mColumns.size() < 3) continue;
        // Works on a copy, so moving forward by j days leaves the game's date alone.
        GAMEDATE_T day = date.mDate;
        day.addDays(static_cast<int32_t>(j));
        if (auto* name = dynamic_cast<Vx::cHudMenuColumnStr*>(row.mColumns[0].get())) {
            std::string text;
            // The season's name appears on the first row and wherever a new season begins. mDay
            // counts from 0, so one is added for display; starting on the third day of spring the
            // rows read spring 3, summer 1 and then just 2.
            if (j == 0 || day.mDay == 0)
                text = Vx::cResourceCsv::getResourceText(
                           kGameText,
                           std::string("Season_") + nameOf(kSeasonNames, static_cast<size_t>(day.mMonth))) +
                       " ";
            name->setText(text + std::to_string(day.mDay + 1));
        }
        if (auto* percent = dynamic_cast<Vx::cHudMenuColumnI*>(row.mColumns[1].get())) {
            // The report's chances go through applyPrayer together with the day they are for, so
            // the percentage shown takes the current prayer into account.
            const WEATHER_REPORT_T::PERCENTS_T chances =
                date.applyPrayer(date.mWeatherReport.mPercents[j], day.getDayIndex());
            percent->mValue.setNow(rainPercent(chances.mRain));
            percent->refresh();
        }
        if (auto* range = dynamic_cast<Vx::cHudMenuColumnStr*>(row.mColumns[2].get())) {
            Vx::cRangeValue<float> r = date.getDayTemperatureRange(day);
            // Zero for days in the current year and one for days past its end. The two stored
            // tendencies are indexed by this difference, so the check also keeps the access inside
            // them.
            const int32_t years = static_cast<int32_t>(day.mYear) - date.mDate.mYear;
            if (years == 0 || years == 1) {
                // Caps the stored step at the last of the five, because it is used as an index
                // into kSwingRange.
                const uint8_t swing = std::min<uint8_t>(date.mTendencies[years].mTmpSwing, 4);
                // Each end gets its own shift, so a tendency can widen or narrow the range as well
                // as move it.
                r.mMin += cSpecDate::kSwingRange[swing][0];
                r.mMax += cSpecDate::kSwingRange[swing][1];
            }
            // The table holds one entry for each day of a year of four seasons with three days
            // each. Season 1, day 0 is entry 3, and season 3, day 2 is entry 11.
            const float* climate = cSpecDate::kDayTemperature[(day.mMonth * 3 + day.mDay) % 12];
            // Middle against middle, taken end by end so that a whole shift stays exact.
            const float offset = ((r.mMin - climate[0]) + (r.mMax - climate[1])) * 0.5f;
            // The name in brackets compares the day with its usual climate. A range of 12 to 22
            // against a climate of 10 to 20 is off by 2, which swingOf calls "Hot".
            range->setText(::sHud::makeRangeText(r) +
                           Vx::formatString("(%s)", Vx::cResourceCsv::getResourceText(
                                                        kGameText, std::string("TemperatureSwing_") +
                                                                       kSwingNames[swingOf(offset)])
                                                        .c_str()));
        }
    }
}

// --- the scroll-book lists

constexpr uint8_t kKeyItem = 6;
constexpr float kBookIconSize = 24.0f;
constexpr float kBookSpacing = 32.0f;

struct SCROLL_LIST_T {
    // The path of the page's layout; its hash is how a group is matched to this list.
    const char* mLayout;
    // The key item subcategory whose books the page lists.
    uint8_t mSubCategory;
    // The text table that holds the words to strip from the book names.
    const char* mWords;
};
constexpr SCROLL_LIST_T kScrollLists[] = {
    {"Param/Hud/Home/HeishoList.json", 1, "Text/Event/Mura/Dojo/Other.csvtxt"},
    {"Param/Hud/Soilwork/NoushoList.json", 2, "Text/Event/Mura/ImaOnly/Meeting.csvtxt"},
};

// One screen command serves both book pages, and the layout the group was loaded from decides
// which list applies. Null for a group of another layout.
const SCROLL_LIST_T* findScrollList(const Vx::cHudGroup& group) {
    for (const SCROLL_LIST_T& list : kScrollLists)
        if (group.mPathHash == Vx::hashString(list.mLayout)) return &list;
    return nullptr;
}

// The book's name without the words every book of the list shares, as the word table lists
// them (comma-separated; the first occurrence of each goes).
std::string shortBookName(const iDatabase& book, const SCROLL_LIST_T& list, const char* wordsCode) {
    std::string name = book.getName();
    // Commas separate the words and spaces are not trimmed, so a space next to a comma is part of
    // the word to be removed.
    const std::string& words = Vx::cResourceCsv::getResourceText(list.mWords, wordsCode);
    size_t start = 0;
    // The comparison includes the end so that the piece after the last comma is handled too. For
    // "A,B" the start goes 0, 2, 4 and the loop ends; an empty list runs once with an empty word
    // and changes nothing.
    while (start <= words.size()) {
        // Without a further comma find returns npos, which min turns into the end of the text.
        const size_t end = std::min(words.find(',', start), words.size());
        const std::string word = words.substr(start, end - start);
        if (!word.empty()) {
            const size_t at = name.find(word);
            // Each word is searched in what the earlier ones left over, so the order of the words
            // in the table can affect the result.
            if (at != std::string::npos) name.erase(at, word.size());
        }
        start = end + 1;
    }
    return name;
}

// Zero means the book belongs to no group. An entry that is not a key item counts as such too.
uint32_t bookGroup(const iDatabase& book) {
    const auto* key = dynamic_cast<const cKeyItemDatabase*>(&book);
    return key ? key->mGroup : 0u;
}

// The list's books in the inventory, in inventory order.
std::vector<const cDbItem*> listBooks(const SCROLL_LIST_T& list) {
    std::vector<const cDbItem*> books;
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return books;
    for (const cDbItem* item : db->getItems()) {
        // Null items and items without a database entry are passed over, so callers can use
        // getDatabase on the results without testing it.
        const iDatabase* entry = item ? item->getDatabase() : nullptr;
        if (entry && entry->getCategory() == kKeyItem && entry->mSubCategory == list.mSubCategory)
            books.push_back(item);
    }
    return books;
}

// Builds the list in steps that depend on each other: collect, sort, then merge groups. The rows
// carry what fillBookDetail needs to find the book again.
void buildBookList(Vx::tHudMenu& menu, const SCROLL_LIST_T& list) {
    std::vector<const iDatabase*> shown;
    {
        // Held while the inventory is walked. What is kept beyond this block are database entries,
        // not the inventory's items.
        cSpecLock lock;
        for (const cDbItem* item : listBooks(list))
            if (item->getDatabase()->getContainerCount() == 0) shown.push_back(item->getDatabase());
    }
    // Books with equal order keys stay in inventory order, because the sort is stable.
    std::stable_sort(shown.begin(), shown.end(), [](const iDatabase* a, const iDatabase* b) {
        return a->getOrderKey() < b->getOrderKey();
    });
    // One book of each group stands for the others.
    std::vector<uint32_t> groups;
    // Runs on the sorted list, so the book that stays for a group is the one with the lowest order
    // key. Group 0 is never merged: groups 0, 5, 5, 0 leave the first, second and fourth book.
    std::erase_if(shown, [&](const iDatabase* book) {
        const uint32_t g = bookGroup(*book);
        if (g == 0) return false;
        if (std::find(groups.begin(), groups.end(), g) != groups.end()) return true;
        groups.push_back(g);
        return false;
    });

    menu.clearRows();
    for (const iDatabase* book : shown) {
        Vx::cHudMenuRowData& row = *menu.addRow();
        // The entry's address is stored as a number and cast back in fillBookDetail, so this slot
        // must hold nothing but an iDatabase pointer.
        row.mUserValue64[0] = reinterpret_cast<uintptr_t>(book);
        auto* icon = row.addColumn<Vx::cHudMenuColumnTexture>();
        Vx::cHudMenuColumnTexture::IMAGE_T image;
        image.mWidth = kBookIconSize;
        image.mHeight = kBookIconSize;
        image.mTextureId = book->getIconTexture();
        icon->mImages.push_back(image);
        addTextColumn(row, shortBookName(*book, list, "Scroll_Short_Words_List"), kBlack, kWhite);
    }
    // With no books the menu gets a single placeholder row, which is given no book address.
    if (shown.empty()) addTextColumn(*menu.addRow(), "----", kBlack, kWhite);
    using LAYOUT = Vx::HUD_MENU_COLUMN_LAYOUT_T;
    layoutColumn(menu, 1, 0, LAYOUT::FLAG_STRETCH, 0);
    menu.resetColumns();
    menu.buildSelectList(0);
}

// Shows the book under the cursor and then the others of its group. The text is cleared first, so
// a missing menu, no cursor row or a row without a book leaves the detail empty.
void fillBookDetail(Vx::tHudVScroll& detail, const Vx::tHudMenu* menu, const SCROLL_LIST_T& list) {
    detail.clearRows();
    const Vx::cHudMenuRowData* row = menu ? menu->getCursorRow() : nullptr;
    const auto* chosen =
        row ? reinterpret_cast<const iDatabase*>(static_cast<uintptr_t>(row->mUserValue64[0])) : nullptr;
    if (!chosen) return;
    std::vector<const iDatabase*> books = {chosen};
    // The list shows one book for each group, and this brings back the ones it left out. They
    // follow the chosen book in inventory order, and unlike in buildBookList the container count
    // is not looked at.
    if (const uint32_t g = bookGroup(*chosen); g != 0) {
        cSpecLock lock;
        for (const cDbItem* item : listBooks(list)) {
            const iDatabase* book = item->getDatabase();
            // The chosen book already heads the list, so it is left out here to avoid showing it
            // twice.
            if (book != chosen && bookGroup(*book) == g) books.push_back(book);
        }
    }
    for (size_t i = 0; i < books.size(); ++i) {
        auto title = std::make_unique<Vx::tHudVScroll::cRow>(
            1.0f, 0.0f, 0.0f, shortBookName(*books[i], list, "Scroll_Short_Words_Detail"));
        // The icon has to be attached before the row is moved into the scroll, which leaves title
        // empty.
        title->mpIcon = std::make_unique<Vx::tHudVScroll::cIcon>(books[i]->getIconTexture(), kBookIconSize,
                                                                 kBookIconSize);
        detail.addRow(std::move(title));
        detail.setText(books[i]->getComment(), false);
        // The gap goes on the last row of a book's text, and just between books, so nothing extra
        // follows the final one.
        if (i + 1 < books.size() && !detail.getRows().empty())
            detail.getRows().back()->mExtraHeight = kBookSpacing;
    }
}

}  // namespace

// Maps each rice quality to the parameter it raises, in the same pairs as kRequirements, with
// yield giving the maximum HP. An unknown quality gives 0.
int32_t getIneParameter(const cSpecTanboIne& rice, uint8_t quality) {
    switch (quality) {
        case cSpecTanboIne::QUALITY_YIELD:
            return rice.getHpMax();
        case cSpecTanboIne::QUALITY_TASTE:
            return rice.getStrength();
        case cSpecTanboIne::QUALITY_HARDNESS:
            return rice.getVital();
        case cSpecTanboIne::QUALITY_VISCOSE:
            return rice.getEat();
        case cSpecTanboIne::QUALITY_APPEARANCE:
            return rice.getLuck();
        case cSpecTanboIne::QUALITY_FRAGRANCE:
            return rice.getMagic();
        default:
            return 0;
    }
}

// The common part of the rice pages. The mode decides which rice goes to which display and whether
// the daily extras are added; phase and year are filled in each mode, if the layout has them.
void fillIneStatus(Vx::cHudGroup& group, uint8_t mode) {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    // The soil is used without a test, so a tanbo has to own one for as long as these pages can be
    // filled.
    const cSpecTanboSoil& soil = *tanbo->getSoil();
    const cSpecTanboIneGrow& rice = soil.getIneGrow();
    if (mode == INE_STATUS_COMPARE) {
        // When comparing, the StatusIne rice takes index 0 and the growing rice moves to index 1.
        // If there is no StatusIne, index 0 is not written at all.
        if (tanbo->StatusIne) tanbo->StatusIne->showStatus(group, 0);
        rice.showStatus(group, 1);
    } else {
        rice.showStatus(group, 0);
    }
    if (mode == INE_STATUS_DAILY) {
        showDailyGains(group, rice);
        showNutrientNotice(group, soil);
    }
    if (auto* phase = findWidget<Vx::tHudFont>(group, "Phase_Value")) {
        // A phase outside the known ones falls back to the first name, which keeps the table
        // access in range.
        const uint8_t index = rice.getPhase() < cSpecTanboIneGrow::PHASE_COUNT ? rice.getPhase() : uint8_t{0};
        phase->setTextFromCsv(kTanboText,
                              std::string("IneStatus_Phase_") + cSpecTanboIneGrow::kPhaseNames[index]);
    }
    if (auto* year = findWidget<Vx::tHudFont>(group, "Year")) {
        const sSpec* spec = sSpec::get();
        const cSpecDate* date = spec ? spec->getDate() : nullptr;
        // Taken as a copy, since the placeholder is replaced in place. Without a date the year
        // reads 0.
        std::string text = Vx::cResourceCsv::getResourceText(kSoilworkText, "Result_IneGraph_Year");
        Vx::replaceFirst(text, "~Year~", std::to_string(date ? date->mDate.mYear : 0));
        year->setText(text);
    }
}

// Like the other commands here it returns 0 on each path, also when the data or a widget is
// missing.
int screenStatusIne(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    fillIneStatus(group, INE_STATUS_PLAIN);
    return 0;
}

int screenIneDailyReport(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    fillIneStatus(group, INE_STATUS_DAILY);
    return 0;
}

// Runs the common fill first and then writes the parameter labels with their change, so the order
// matters if both touch the same label. Without a StatusIne to compare with, it stops after the
// common part.
int screenResultMain(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    fillIneStatus(group, INE_STATUS_COMPARE);
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo || !tanbo->StatusIne) return 0;
    const cSpecTanboIne& base = *tanbo->StatusIne;
    const cSpecTanboIne& growing = tanbo->getSoil()->getIneGrow();
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) {
        auto* font =
            findWidget<Vx::tHudFont>(group, std::string(cSpecTanboManure::kStatusNames[i]) + "Value");
        if (!font) continue;
        const int32_t before = getIneParameter(base, i);
        const int32_t after = getIneParameter(growing, i);
        // The label shows the new value and the change. From 50 to 53 it reads "53 (+3)"; from 53
        // to 50 it reads "50 (-3)", where the minus comes from the number itself, so that format
        // has no sign of its own.
        if (after == before) {
            font->setText(std::to_string(after));
            setColour(*font, kBlack);
        } else if (after > before) {
            font->setText(Vx::formatString("%d (+%d)", after, after - before));
            flashColour(font->mColor[0], kRiseFlash);
        } else {
            font->setText(Vx::formatString("%d (%d)", after, after - before));
            flashColour(font->mColor[0], kFallFlash);
        }
    }
    return 0;
}

// Leaves the text as it was when there is no paddy.
int screenResultDetail(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const cSpecTanbo* tanbo = currentTanbo();
    auto* scroll = findWidget<Vx::tHudVScroll>(group, "Text");
    if (scroll && tanbo) scroll->setText(tanbo->getResult()->makeDetailText(), true);
    return 0;
}

// Lists the states the rice is in, in the order of their type, leaving out the ones too weak to
// mention.
int screenInasakuState(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const cSpecTanbo* tanbo = currentTanbo();
    auto* menu = findWidget<Vx::tHudMenu>(group, "Menu");
    if (!tanbo || !menu) return 0;
    const cSpecTanboIneGrow& rice = tanbo->getSoil()->getIneGrow();
    std::vector<STATE_CELL_T> cells;
    for (uint8_t type = 0; type < cSpecTanboIneGrow::kStateCount; ++type) {
        const cSpecTanboIneState& state = *rice.getState(type);
        // kListedRate is the single-precision 0.05, slightly above the double 0.05, so an onset of
        // exactly 0.05 is still left out.
        if (state.mOnset < kListedRate) continue;
        // One state type counts as good for the rice; the others are shown in the bad colours once
        // they are strong enough.
        cells.push_back({std::string("IneState_") + cSpecTanbo::kStateNames[type], state.mOnset, state.mTrend,
                         type == cSpecTanboIneState::TYPE_NAKABOSHI});
    }
    fillStateMenu(*menu, cells, 1);
    return 0;
}

// Fills two menus from one numbering of living things, split where the weeds begin. A layout may
// have just one of the menus.
int screenInasakuLive(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return 0;
    const cSpecTanboSoil& soil = *tanbo->getSoil();
    struct LIST_T {
        const char* mMenu;
        // First kind of the list; mEnd below is one past the last, so the two lists meet without
        // overlapping.
        uint8_t mFirst;
        uint8_t mEnd;
    };
    static constexpr LIST_T kLists[] = {
        {"MenuInsect", iSpecTanboLive::KIND_TANISHI, iSpecTanboLive::kFirstWeed},
        {"MenuWeed", iSpecTanboLive::kFirstWeed, iSpecTanboLive::KIND_COUNT}};
    for (const LIST_T& list : kLists) {
        auto* menu = findWidget<Vx::tHudMenu>(group, list.mMenu);
        if (!menu) continue;
        std::vector<STATE_CELL_T> cells;
        for (uint8_t kind = list.mFirst; kind < list.mEnd; ++kind) {
            const iSpecTanboLive* live = soil.getLive(kind);
            // A kind that is not present is skipped. Those present are listed at any population,
            // with no lower limit like the one for states.
            if (!live) continue;
            // The prefix of the text key comes from the creature's own class, not from the menu it
            // is listed in.
            const char* className = live->getKind() == iSpecTanboLive::CLASS_WEED ? "Weed" : "Insect";
            cells.push_back({Vx::formatString("%s_%s", className, cSpecTanbo::kLiveNames[kind]),
                             live->mPopulation, live->mTrend, live->isAlly()});
        }
        fillStateMenu(*menu, cells, 2);
    }
    return 0;
}

// A table of skills against the five qualities, each cell telling how much potential is still
// missing. The rows have eight columns: icon, name, kind and the five values, and the title row
// has to match them.
int screenInasakuSkill(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    auto* menu = findWidget<Vx::tHudMenu>(group, "Menu");
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = currentTanbo();
    if (!menu || !spec || !tanbo) return 0;
    menu->clearRows();
    Vx::cHudMenuRowData& title = *menu->createTitleRow();
    addTextColumn(title, std::string(), kBlack, 0xFFFFFFFFu);
    addTextColumn(title, std::string(), kBlack, 0xFFFFFFFFu);
    addKeyedColumn(title, kTanboText, "InasakuStatus_Skill_ListHead_Kind", kTitleScale);
    for (const char* code : kQualityAbbreviations) addKeyedColumn(title, kTanboText, code, kTitleScale);

    std::vector<const iDatabase*> skills;
    const cSpecDb* db = spec->getDb();
    // If the search reports failure, whatever it had collected is dropped and the menu keeps just
    // its title.
    if (!db || !db->collectNearSkills(&skills)) skills.clear();
    const cSpecTanboIneGrow& rice = tanbo->getSoil()->getIneGrow();
    for (const iDatabase* skill : skills) {
        Vx::cHudMenuRowData& row = *menu->addRow();
        auto* icon = row.addColumn<Vx::cHudMenuColumnTexture>();
        Vx::cHudMenuColumnTexture::IMAGE_T image;
        image.mWidth = kCellIconSize;
        image.mHeight = kCellIconSize;
        image.mTextureId = Vx::sTexture::nameToId("Hud/Icon/Leader.zktex");
        icon->mImages.push_back(image);
        addTextColumn(row, skill->getName(), kBlack, 0xFFFFFFFFu);

        if (skill->getCategory() == kSoilworkSkill) {
            const auto* soilwork = dynamic_cast<const cSkillSoilworkDatabase*>(skill);
            // 255 marks a skill that is not a soilwork entry after all; it fails the range check
            // below, so the step in brackets is left out.
            const uint8_t step = soilwork ? soilwork->mStepType : uint8_t{255};
            std::string text = Vx::cResourceCsv::getResourceText(kPauseText, "Skill_Category_Soilwork");
            if (step < std::size(cSkillSoilworkDatabase::kStepNames))
                text +=
                    " (" +
                    Vx::cResourceCsv::getResourceText(
                        kSoilworkText, std::string("Soilwork_") + cSkillSoilworkDatabase::kStepNames[step]) +
                    ")";
            addTextColumn(row, text, kBlack, 0xFFFFFFFFu);
        } else if (const std::string kind = skillKindText(*skill); !kind.empty()) {
            auto* column = row.addColumn<Vx::cHudMenuColumnStr>();
            column->setTextFromCsv(kPauseText, kind);
        } else {
            // A skill without a kind still gets a blank cell, otherwise its values would slide one
            // column to the left.
            addTextColumn(row, std::string(), kBlack, 0xFFFFFFFFu);
        }

        // Null for skills that are not attack skills. Their requirement is then taken as 0, so
        // their cells show 0 in the grey of a met requirement.
        const auto* attack = dynamic_cast<const cSkillAttackDatabase*>(skill);
        // The five columns in the title's order: Taste, Hardness, Viscose, Appearance, Fragrance.
        static constexpr uint8_t kColumnOrder[5] = {0, 1, 3, 4, 2};
        // The number is the place in the stored requirements, not on the screen. The third cell
        // reads entry 3 (Eat, raised by Viscose) and the last reads entry 2 (Magic, raised by
        // Fragrance).
        for (uint8_t column : kColumnOrder) {
            const REQUIREMENT_T& need = kRequirements[column];
            const double wanted = attack ? toPotential(attack->mLearn[column], need.mRange) : 0.0;
            // The missing potential, rounded to the nearest whole number and never below 0. A
            // wanted 4999.5 with a potential of 4200 gives 4999.5 + 0.5 - 4200 = 800; with 6000 it
            // gives 0.
            const int32_t value =
                std::max(0, static_cast<int32_t>(wanted + 0.5 - rice.Potential[need.mQuality]));
            auto* cell = row.addColumn<Vx::cHudMenuColumnI>();
            cell->mValue.mMin = 0;
            cell->mValue.mMax = INT32_MAX;
            cell->mValue.setNow(value);
            if (Vx::tHudFont* font = cell->getFont()) {
                font->mFontKind = kValueFontKind;
                // Blue while something is missing, grey once the requirement is met.
                font->mColor[0].setValue(Vx::Color(value > 0 ? kShortColour : kMetColour));
                font->mOutlineColor.setValue(Vx::Color(0xFFFFFFFFu));
            }
        }
    }
    using LAYOUT = Vx::HUD_MENU_COLUMN_LAYOUT_T;
    // The name takes the spare width; columns 3 to 7 below are the values.
    layoutColumn(*menu, 1, 0, LAYOUT::FLAG_STRETCH, 0);
    for (size_t c = 3; c < 8; ++c) layoutColumn(*menu, c, 1, 0, 0);
    menu->resetColumns();
    menu->buildSelectList(0);
    return 0;
}

// Called both to build the page and to refresh it. The rice status, the prayer and the forecast
// values are written on each call, the menus' rows just when building.
int screenMeetingTop(Vx::cHudGroup& group, const Args& args) {
    fillIneStatus(group, INE_STATUS_PLAIN);
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return 0;
    // A first argument of 0 asks for a build; other values mean a refresh.
    const bool build = args[0] == 0;
    if (auto* tendency = findWidget<Vx::tHudMenu>(group, "Tendency"); tendency && build)
        buildTendency(*tendency, *date);
    if (auto* pray = findWidget<Vx::tHudFont>(group, "PrayState_Value")) {
        if (date->mPray == 0) {
            pray->setTextFromCsv(kMeetingText, "Pray_None");
        } else {
            // A prayer acts for three days after the one it was made on.
            const bool acting = date->mDate.getDayIndex() - date->mPrayTotalDay <= kPrayerDays;
            pray->setText(Vx::cResourceCsv::getResourceText(
                kMeetingText, std::string("Pray_") + (acting ? nameOf(kPrayerNames, date->mPray) : "None")));
        }
    }
    if (auto* forecast = findWidget<Vx::tHudMenu>(group, "WeatherReport_Menu")) {
        // Has to come before fillForecast, which needs these rows to write into.
        if (build) buildForecast(*forecast);
        fillForecast(*forecast, *date);
    }
    return 0;
}

// Rebuilds the list when the first argument is 0, but the detail on each call, so that it follows
// the cursor.
int screenScrollList(Vx::cHudGroup& group, const Args& args) {
    const SCROLL_LIST_T* list = findScrollList(group);
    if (!list) return 0;
    auto* menu = findWidget<Vx::tHudMenu>(group, "List");
    if (menu && args[0] == 0) buildBookList(*menu, *list);
    // A missing menu is passed on as null, and the detail is then simply emptied.
    if (auto* detail = findWidget<Vx::tHudVScroll>(group, "Detail")) fillBookDetail(*detail, menu, *list);
    return 0;
}

// Shows the rice, the soil and the manure side by side. The manure at work decides the chart's
// colours and whether its own labels show numbers or dashes.
int screenInasakuTop(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return 0;
    const cSpecTanboSoil& soil = *tanbo->getSoil();
    soil.getIneGrow().showStatus(group, 0);

    const cSpecTanboManure* manure = tanbo->getManure();
    // Null when there is no manure or it has no effect; the rest of the function uses this one
    // pointer to tell the two cases apart.
    const cManureParameter* acting = manure && manure->isEffective() ? &manure->ManuringParameter : nullptr;

    // In the order of the soil's Nutorient array, as one index is used for both.
    static const char* const kNutrients[cSpecTanboSoil::NUTORIENT_COUNT] = {"ParamValue_Ha", "ParamValue_Ho",
                                                                            "ParamValue_Ne"};
    auto* chart = findWidget<Vx::tHudRadarChart>(group, "SoilGraph");
    if (chart) {
        // The capacity sets the chart's length and the raw nutrient amounts are its values, so no
        // scaling is needed further down.
        chart->mGraphLength = tanbo->getNutorientCapacity();
        Vx::tHudRadarChart::GRAPH_T& graph = chart->getGraph(0);
        const uint32_t(&colours)[2] = kSoilColours[acting ? 1 : 0];
        easeColour(graph.mColor[Vx::tHudRadarChart::COLOR_BODY], colours[0]);
        easeColour(graph.mColor[Vx::tHudRadarChart::COLOR_OUTLINE], colours[1]);
    }
    for (uint8_t i = 0; i < cSpecTanboSoil::NUTORIENT_COUNT; ++i) {
        setPlain(group, kNutrients[i], std::to_string(static_cast<int64_t>(soil.Nutorient[i])));
        // The layout decides how many corners the chart has, so both its segment count and its
        // value list are checked before writing. The label above is written regardless and drops
        // the fraction.
        if (chart && i < chart->mSegment && i < chart->getGraph(0).mValues.size())
            chart->getGraph(0).mValues[i].mValue = static_cast<float>(soil.Nutorient[i]);
    }

    for (uint8_t j = 0; j < cManureParameter::kValueCount; ++j) {
        auto* font =
            findWidget<Vx::tHudFont>(group, std::string("ParamValue_") + cSpecTanboManure::kValueNames[j]);
        if (!font) continue;
        if (!acting) {
            font->setText("-");
            // Puts the label back to black, as an earlier fill may have left a flash colour on it.
            setColour(*font, kBlack);
            continue;
        }
        const int32_t value = acting->mValue[j];
        font->setText(std::to_string(value));
        // More toxin is worse.
        const int32_t sign = j == cManureParameter::kToxicValue ? -value : value;
        // The colour follows the sign and the text the value itself: a toxin of 5 reads "5" but
        // flashes red, and a toxin of -5 flashes green.
        if (sign > 0) {
            flashColour(font->mColor[0], kRiseFlash);
        } else if (sign < 0) {
            flashColour(font->mColor[0], kFallFlash);
        } else {
            setColour(*font, kBlack);
        }
    }
    if (auto* sustain = findWidget<Vx::tHudFont>(group, "ParamValue_Sustain")) {
        // The stored sustain is an offset, so the base is added before it is shown with its unit
        // from the text table.
        sustain->setText(acting ? Vx::formatString("%d%s", acting->mSustain + cSpecTanboManure::kSustainBase,
                                                   Vx::cResourceCsv::getResourceText(
                                                       kSoilworkText, "ManureCreate_ParamName_Sustain_Suffix")
                                                       .c_str())
                                : std::string("-"));
    }
    setPlain(group, "TanboCount_Value", std::to_string(tanbo->getTanboCount(cSpecTanbo::kCountNow)));
    setPlain(group, "Yield_Value", std::to_string(tanbo->calcHarvestRice()));
    return 0;
}

}  // namespace HudScreen
