/*
 * Runs the HUD clock: sky colours, stars, drifting clouds, a weather icon and date markers that
 * follow the game date, and a second widget that draws the sky with the sun and moon. start()
 * looks the parts up by name, updateA() applies the date's sun angle, date and weather to them,
 * and updateB() then fades the whole group. The sun angle, in degrees, drives the keyframe
 * colours, the stars and both bodies. The sky tables are read from the layout, and start() gives
 * an empty one a white key. Widgets are held by raw pointer, so teardown order matters.
 */
#include "hud/tHudClock.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "flow/sAction.h"
#include "graphics/cTexture.h"
#include "graphics/sGraphics.h"
#include "hud/sHud.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/tHudFont.h"

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
constexpr float kEpsilon = 1e-5f;
// The icon's box: 21.333 units, as the layouts store it.
constexpr float kIconSize = std::bit_cast<float>(0x41AAAA99u);
constexpr uint8_t kIconAttachPlace = 2;
constexpr uint32_t kIconInternalFlag = 0x400;
constexpr uint8_t kPlayOnce = Vx::iEasing::Normal;
constexpr uint8_t kPlayRepeat = Vx::iEasing::Repeat;

// Null and dying widgets both count as not alive. The state is read through the pointer, so the
// widget must not have been freed yet.
bool isAlive(const Vx::tHudBase* widget) {
    return widget && widget->getState() < Vx::Task::STATE_DYING;
}

void setColor0(Vx::tHudBase& widget, Vx::Color color) {
    widget.mColor[0].setValue(color);
}

void setScale(Vx::tHudBase& widget, float scale) {
    for (auto& axis : widget.mScale) axis.setValue(scale);
}

void setHidden(Vx::tHudBase& widget, bool hidden) {
    if (hidden) {
        widget.mHudF |= Vx::tHudBase::HUDF_HIDE;
    } else {
        widget.mHudF &= ~Vx::tHudBase::HUDF_HIDE;
    }
}

// One layer of the rain and snow icons: horizontal and vertical offsets, the vertical scroll's
// period in frames and the opacity.
struct WEATHER_LAYER_T {
    float mU;
    float mV;
    float mPeriod;
    float mOpacity;
};
// Shorter periods scroll faster, and the slower layers are more opaque. As 4, 11 and 17 share no
// factor, the rain layers line up again only after 4 * 11 * 17 = 748 frames, which hides the
// repetition.
constexpr WEATHER_LAYER_T kRainLayers[3] = {
    {0.0f, 0.0f, 4.0f, 0.7f}, {0.2f, 0.2f, 11.0f, 0.85f}, {0.4f, 0.4f, 17.0f, 1.0f}};
constexpr WEATHER_LAYER_T kSnowLayers[3] = {
    {0.19f, 0.0f, 77.0f, 0.7f}, {0.43f, 0.2f, 107.0f, 0.85f}, {-0.27f, 0.4f, 131.0f, 1.0f}};
constexpr const char* kWeatherMask = "Hud/Action/Clock/Weather_Mask.zktex";

// Null while there is no sSpec or no date; callers have to check.
const cSpecDate* currentDate() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

// Leading spaces allowed; base detection as the layouts' keys use it.
bool parseInteger(const std::string& text, long long& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // Base 0 reads "0x1E" as 30 and a leading zero as octal, so "010" is 8. Text after the number
    // is ignored.
    out = std::strtoll(begin, &end, 0);
    return end != begin;
}

}  // namespace

// --- weather icons ---

tHudClock::iWeather::~iWeather() {
    // Replacing or resetting the icon kills its widgets here. A widget that is already dying is
    // left alone, so it is not killed twice.
    for (Vx::tHudTexture* widget : mWidgets) {
        if (isAlive(widget)) widget->kill();
    }
}

// Creates one icon widget as a child of the clock and records it in mWidgets, through which the
// destructor finds it again. Returns null if no texture widget could be made, so callers that go
// on to configure it must check.
Vx::tHudTexture* tHudClock::iWeather::addWidget(tHudClock& clock, const char* texture) {
    Vx::cHudCreatorParent creator(Vx::hashString("Texture"), &clock);
    Vx::tHudBase* made = creator.create();
    auto* widget = dynamic_cast<Vx::tHudTexture*>(made);
    if (!widget) {
        // Something of another type was made; it is killed because nothing here would keep track
        // of it.
        if (made) made->kill();
        return nullptr;
    }
    widget->mState |= kIconInternalFlag;
    // One below the clock's own priority. At 0 it stays 0, since 0 - 1 would wrap to 65535 in 16
    // bits.
    widget->DrawPriority = clock.DrawPriority > 0 ? static_cast<uint16_t>(clock.DrawPriority - 1) : 0;
    widget->mAttachPlace = kIconAttachPlace;
    widget->mPos[0].setValue(-14.0f);
    widget->mPos[1].setValue(15.0f);
    widget->mPos[2].setValue(0.0f);
    widget->mWidth = kIconSize;
    widget->mHeight = kIconSize;
    widget->mLayers[LAYER_BASE].setTexture(Vx::loadHudTexture(texture));
    mWidgets.push_back(widget);
    return widget;
}

// A failed addWidget is ignored here: the icon is then empty but still reports its kind, so
// updateWeather does not try again on the next frame.
class tHudClock::cWeatherSun : public iWeather {
public:
    explicit cWeatherSun(tHudClock& clock) { addWidget(clock, "Hud/Action/Clock/WeatherSun.zktex"); }
    uint8_t getKind() const override { return KIND_SUN; }
};

class tHudClock::cWeatherCloud : public iWeather {
public:
    explicit cWeatherCloud(tHudClock& clock) { addWidget(clock, "Hud/Action/Clock/WeatherCloud.zktex"); }
    uint8_t getKind() const override { return KIND_CLOUD; }
};

namespace {

// The three scrolling layers of the rain and snow icons.
template <class ADD>
void addLayers(ADD add, const char* texture, const WEATHER_LAYER_T (&layers)[3]) {
    // The widgets are made through the add callable because addWidget is a member of the icon,
    // while this template is a free function. The rain and snow constructors pass a lambda that is
    // used only during this call, so capturing the clock by reference is enough.
    for (const WEATHER_LAYER_T& layer : layers) {
        Vx::tHudTexture* widget = add(texture);
        // A layer that could not be made is skipped and the others are still set up.
        if (!widget) continue;
        // The mask sits in its own layer, whose coordinates are not animated, so it stays still
        // while the base layer scrolls.
        widget->mLayers[Vx::tHudTexture::LAYER_MASK].setTexture(Vx::loadHudTexture(kWeatherMask));
        auto& info = widget->mLayers[Vx::tHudTexture::LAYER_BASE];
        info.mTU.setValue(layer.mU);
        // The scroll covers exactly one texture height, for instance 0.2 to -0.8 in 11 frames for
        // the second rain layer. With wrapping coordinates both ends show the same picture, so the
        // restart is not seen.
        info.mTV.play(kPlayRepeat, layer.mPeriod, 0, 0.0f, layer.mV, layer.mV - 1.0f, true);
        widget->mAlpha.setValue(layer.mOpacity);
    }
}

}  // namespace

class tHudClock::cWeatherRain : public iWeather {
public:
    explicit cWeatherRain(tHudClock& clock) {
        addLayers([this, &clock](const char* texture) { return addWidget(clock, texture); },
                  "Hud/Action/Clock/WeatherRain.zktex", kRainLayers);
    }
    uint8_t getKind() const override { return KIND_RAIN; }
};

class tHudClock::cWeatherSnow : public iWeather {
public:
    explicit cWeatherSnow(tHudClock& clock) {
        addLayers([this, &clock](const char* texture) { return addWidget(clock, texture); },
                  "Hud/Action/Clock/WeatherSnow.zktex", kSnowLayers);
    }
    uint8_t getKind() const override { return KIND_SNOW; }
};

// An unknown kind gives null, which updateWeather takes as no icon.
std::unique_ptr<tHudClock::iWeather> tHudClock::makeWeather(tHudClock& clock, uint8_t kind) {
    switch (kind) {
        case iWeather::KIND_SUN:
            return std::make_unique<cWeatherSun>(clock);
        case iWeather::KIND_CLOUD:
            return std::make_unique<cWeatherCloud>(clock);
        case iWeather::KIND_RAIN:
            return std::make_unique<cWeatherRain>(clock);
        case iWeather::KIND_SNOW:
            return std::make_unique<cWeatherSnow>(clock);
        default:
            return nullptr;
    }
}

// --- the clock ---

tHudClock::tHudClock() = default;

tHudClock::~tHudClock() {
    // The icon's widgets may be gone before the clock: only kill() hands them back.
    if (mpWeather) mpWeather->forget();
}

// The base class goes first; then resetting mpWeather runs the icon's destructor while its widgets
// can still be reached. Afterwards mpWeather is null, so the clock's destructor has nothing left
// to forget.
void tHudClock::kill() {
    tHudTexture::kill();
    mpWeather.reset();
}

void tHudClock::collectChildren(std::vector<Vx::tHudBase*>& list) {
    tHudTexture::collectChildren(list);
    for (const CLOUD_T& cloud : mClouds) {
        if (cloud.mpWidget) list.push_back(cloud.mpWidget);
    }
    for (Vx::tHudBase* part : mParts) {
        if (part) list.push_back(part);
    }
}

// Fills mParts from the group by name. A part the layout lacks, or a clock without a group, gives
// null pointers, so code that uses a part checks it first.
void tHudClock::findParts() {
    for (uint32_t i = 0; i < PART_COUNT; ++i)
        mParts[i] = mpGroup ? mpGroup->findHudByName(kPartNames[i]) : nullptr;
    for (uint32_t i = 0; i < kCloudCount; ++i) {
        mClouds[i] = CLOUD_T{};
        // Clouds need their texture layers, so a part of another widget type counts as missing.
        mClouds[i].mpWidget = dynamic_cast<Vx::tHudTexture*>(mParts[PART_CLOUD0 + i]);
        // Staggers the first departures: cloud 0 has no wait and may leave on the first update,
        // cloud 2 waits twice kCloudStagger.
        mClouds[i].mWait = static_cast<float>(i) * kCloudStagger;
    }
    // A table that the layout did not fill gets a single white key, so the sky has a colour at
    // every angle.
    for (auto* table : {&mSkyColorTop, &mSkyColorBottom}) {
        if (table->empty()) table->push_back({0, Vx::Color(0xFFFFFFFFu)});
    }
}

// The parts must be found before refreshDate writes to them. If there is no date yet, updateA does
// the refresh once a date with a different key turns up.
void tHudClock::start() {
    tHudTexture::start();
    findParts();
    if (const cSpecDate* date = currentDate())
        refreshDate(date->mDate.mYear, date->mDate.mMonth, date->mDate.mDay);
}

Vx::Color tHudClock::seasonColor(int32_t season) {
    static constexpr Vx::Color kColors[4] = {Vx::Color(160, 255, 160, 255), Vx::Color(255, 192, 192, 255),
                                             Vx::Color(255, 236, 160, 255), Vx::Color(192, 192, 255, 255)};
    return kColors[std::clamp(season, 0, 3)];
}

// Shows the season's name and colour and enlarges the marker of the current third. A third outside
// 0 to 2 highlights no marker. Text and colour use the clamped season, while mDateKey is made from
// the raw one.
void tHudClock::refreshDate(uint16_t year, int32_t season, int32_t third) {
    const int32_t s = std::clamp(season, 0, 3);
    const Vx::Color color = seasonColor(s);
    if (auto* text = dynamic_cast<Vx::tHudFont*>(mParts[PART_SEASON])) {
        text->setTextFromCsv(kSeasonTextTable, std::string("Season_") + kSeasonNames[s]);
        setColor0(*text, color);
    }
    for (int32_t i = 0; i < 3; ++i) {
        Vx::tHudBase* marker = mParts[PART_DAY1 + i];
        if (!marker) continue;
        setScale(*marker, i == third ? kMarkerScale : kOtherMarkerScale);
        setColor0(*marker, i == third ? color : Vx::Color(0xFFFFFFFFu));
    }
    // Four seasons of three thirds make 12 keys a year: year 2, season 1, third 2 gives 24 + 3 + 2
    // = 29. updateA works out the same sum from the raw date, so change both together; if they
    // differed, the date would be refreshed every frame.
    mDateKey = static_cast<int32_t>(year) * 12 + season * 3 + third;
}

// Stars fade as the sine of the sun angle rises, with different limits for the two halves of the
// day. In the morning they go from full to none between about 14.5 and 23.6 degrees; in the
// evening they return between about 165.5 and 177.1. At 174 degrees the sine is 0.105, so the
// opacity is 1 - 0.055 / 0.2, about 0.73. Below the horizon the sine is negative and they are
// fully visible.
float tHudClock::starOpacity(float angle) {
    const float s = std::sin(angle * kDegree);
    const float low = angle < 90.0f ? 0.25f : 0.05f;
    const float high = angle < 90.0f ? 0.4f : 0.25f;
    return 1.0f - std::clamp((s - low) / (high - low), 0.0f, 1.0f);
}

// Blends between the key at or below the angle and the next one, going round the circle. The keys
// must be in ascending order, as readKeyframes leaves them.
Vx::Color tHudClock::sampleKeyframes(const std::vector<KEYFRAME_T>& keys, float angle) {
    if (keys.empty()) return Vx::Color(0xFFFFFFFFu);
    if (keys.size() == 1) return keys.front().mColor;
    // The last key at or below the angle; below the first key the table wraps from its last.
    size_t k = keys.size() - 1;
    float x = angle;
    if (angle < static_cast<float>(keys.front().mAngle)) {
        // Measures from the last key across 360. With keys at 30 and 300, angle 10 becomes 370,
        // the span is 30 + 360 - 300 = 90, and t is 70 / 90 = 0.78.
        x += 360.0f;
    } else {
        for (size_t i = 0; i < keys.size(); ++i) {
            // There is no early exit: the last match is the nearest key below, and of keys with
            // equal angles the later one counts.
            if (static_cast<float>(keys[i].mAngle) <= angle) k = i;
        }
    }
    const size_t n = k + 1 < keys.size() ? k + 1 : 0;
    const float from = keys[k].mAngle;
    const float to = keys[n].mAngle;
    // Above the last key the next one is key 0, a turn further on. With the same keys, angle 330
    // gives 30 / 90 = 0.33.
    const float span = to < from || n == 0 ? to + 360.0f - from : to - from;
    float t = span > 0.0f ? (x - from) / span : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // Eases in and out, so the colour change slows to a stop at each key: 0.25 becomes 2.5 *
    // 0.0625 = 0.16, while 0.5 stays 0.5.
    t = (3.0f - 2.0f * t) * t * t;
    const Vx::Color a = keys[k].mColor;
    const Vx::Color b = keys[n].mColor;
    const auto mix = [t](uint8_t p, uint8_t q) {
        // The fraction is dropped, not rounded: halfway from 0 to 255 is 127.
        return static_cast<uint8_t>(
            static_cast<int32_t>(static_cast<float>(p) + (static_cast<float>(q) - p) * t));
    };
    return Vx::Color(mix(a.r(), b.r()), mix(a.g(), b.g()), mix(a.b(), b.b()), mix(a.a(), b.a()));
}

// Each cloud alternates between a wait and one pass across the clock, and the end of its scroll
// animation is what tells the two apart. Returns whether a cloud set off in this call.
bool tHudClock::updateClouds(float delta) {
    (void)delta;
    bool started = false;
    for (CLOUD_T& cloud : mClouds) {
        Vx::tHudTexture* widget = cloud.mpWidget;
        if (!isAlive(widget)) continue;
        const bool moving = widget->mLayers[LAYER_BASE].mTU.isActive();
        // Moving last time but not now means the pass has just ended. This has to be tested before
        // mbMoving is overwritten below, or the end would be missed and no new wait drawn.
        if (cloud.mbMoving && !moving) {
            cloud.mWait = sAction::getRandomFloat(180.0f, 600.0f);
            setHidden(*widget, true);
            widget->setSuspended(true);
        }
        cloud.mbMoving = moving;
        if (moving) continue;
        cloud.mWait -= widget->getFrameDelta();
        if (cloud.mWait >= kEpsilon) continue;
        // One random number sets depth, speed and size together, so they match: 0 gives a 700
        // frame pass at scale 1 and width 62, while 1 gives 1800 frames at scale 0.7 and width 90.
        const float r = sAction::getRandomFloat(0.0f, 1.0f);
        cloud.mDepth = r;
        widget->mLayers[LAYER_BASE].mTU.play(kPlayOnce, 700.0f + 1100.0f * r, 0, 0.0f, 0.5f, -0.5f, true);
        widget->mPos[1].setValue(sAction::getRandomFloat(4.5f, 17.5f));
        setScale(*widget, 1.0f - 0.3f * r);
        widget->mWidth = 62.0f + 28.0f * r;
        setHidden(*widget, false);
        widget->setSuspended(false);
        started = true;
    }
    // Depths change only when a cloud sets off, so the order is redone just then. Sorted by depth,
    // the clouds get consecutive priorities starting one above the clock's; equal depths keep
    // their array order, so they do not swap places.
    if (started) {
        std::array<CLOUD_T*, kCloudCount> order{};
        for (uint32_t i = 0; i < kCloudCount; ++i) order[i] = &mClouds[i];
        std::stable_sort(order.begin(), order.end(),
                         [](const CLOUD_T* a, const CLOUD_T* b) { return a->mDepth < b->mDepth; });
        for (uint32_t k = 0; k < kCloudCount; ++k) {
            if (order[k]->mpWidget)
                order[k]->mpWidget->DrawPriority = static_cast<uint16_t>(DrawPriority + 1 + k);
        }
    }
    return started;
}

void tHudClock::updateWeather(uint8_t code) {
    if (mpWeather && mpWeather->getKind() == code) return;
    // The old icon is destroyed first. Assigning directly would build the new widgets while the
    // old ones were still alive.
    mpWeather.reset();
    mpWeather = makeWeather(*this, code);
}

// Without a date the angle is 0, and stars, sky colours and clouds still run; the date text and
// weather icon are left as they were.
void tHudClock::updateA() {
    tHudTexture::updateA();
    const cSpecDate* date = currentDate();
    const float angle = date ? date->mSunAngle : 0.0f;
    if (Vx::tHudBase* stars = mParts[PART_STAR]) stars->mAlpha.setValue(starOpacity(angle));
    const Vx::Color top = sampleKeyframes(mSkyColorTop, angle);
    const Vx::Color bottom = sampleKeyframes(mSkyColorBottom, angle);
    // Corners 0 and 2 take the top colour, 1 and 3 the bottom one, which gives a vertical
    // gradient.
    mColor[0].setValue(top);
    mColor[2].setValue(top);
    mColor[1].setValue(bottom);
    mColor[3].setValue(bottom);
    updateClouds(getFrameDelta());
    if (!date) return;
    const GAMEDATE_T& day = date->mDate;
    if (static_cast<int32_t>(day.mYear) * 12 + day.mMonth * 3 + day.mDay != mDateKey)
        refreshDate(day.mYear, day.mMonth, day.mDay);
    const iSpecWorld& world = sSpec::getWorld();
    // Where the stage has its time disabled, the sun icon is shown whatever weather the date
    // holds. hasStage() is asked first, so the second question is put only when there is a stage.
    const bool timeDisabled = world.hasStage() && world.isStageTimeDisabled();
    updateWeather(timeDisabled ? static_cast<uint8_t>(iWeather::KIND_SUN) : date->getWeather());
}

void tHudClock::updateB() {
    tHudTexture::updateB();
    // NaN marks the bounds as not computed yet. They are worked out once and then kept, so a clock
    // that moves later would still be tested against balloons at its first place.
    if (std::isnan(mBoxMin.x)) {
        const Vx::Matrix& m = getWorldMatrix();
        // A position still at the origin is taken as not placed yet. Returning here also holds
        // back the fade until the bounds are known.
        if (m.r3.x * m.r3.x + m.r3.y * m.r3.y + m.r3.z * m.r3.z < kEpsilon) return;
        calcBounds(&mBoxMin, &mBoxMax);
    }
    // Visible as far as everything but the fade itself goes.
    const Vx::Color color = mFinalColor;
    // Once faded out, the clock could otherwise count as not drawable because of its own fade, and
    // would then never be told to come back. The real colour is put back right after the test.
    mFinalColor.setA(255);
    const bool visible = isDrawable();
    mFinalColor = color;
    const bool overBalloon = ::sHud::overlapsBalloon(mBoxMin, mBoxMax);
    const sAction* action = sAction::getAction();
    const bool fast = action && (action->mScene.mSceneFlags & kFastFadeScene) != 0;
    updateFade(visible, overBalloon, fast, getFrameDelta());
}

// Fades the whole group in or out. mFadeTimer holds the frames since mbShown last changed; a
// quarter of the way through kFadeFrames the group is at 0.25 when appearing and at 0.75 when
// disappearing.
void tHudClock::updateFade(bool visible, bool overBalloon, bool fastScene, float delta) {
    const bool shown = visible && !overBalloon;
    if (shown != mbShown) {
        mbShown = shown;
        mFadeTimer = 0.0f;
    }
    // Counts the fade as finished, so the group is fully visible or fully gone in this very frame.
    if (fastScene) mFadeTimer = kFadeFrames;
    // Taken before the timer advances, so the frame of a change starts exactly at 0 or 1.
    const float f = mFadeTimer / kFadeFrames;
    if (mpGroup) mpGroup->mAlphaMultiplier = shown ? std::min(f, 1.0f) : std::max(1.0f - f, 0.0f);
    // The cap lets a finished fade rest at its end value however long the state lasts.
    mFadeTimer = std::min(mFadeTimer + delta, kFadeFrames);
}

// --- layout keys ---

void tHudClock::writeKeyframes(std::string& text, const char* name, const std::vector<KEYFRAME_T>& keys,
                               uint8_t depth) {
    Vx::cJsonWriteScope scope(text, name, depth);
    char line[96];
    for (size_t i = 0; i < keys.size(); ++i) {
        const Vx::Color c = keys[i].mColor;
        // The longest entry, a five-digit angle with four three-digit components, is 28 characters
        // and fits the buffer easily. The last entry gets no comma, since JSON does not allow one
        // there.
        std::snprintf(line, sizeof(line), "\"%d\": \"%3d,%3d,%3d,%3d\"%s\n", static_cast<int>(keys[i].mAngle),
                      c.r(), c.g(), c.b(), c.a(), i + 1 < keys.size() ? "," : "");
        text.append(depth + 1u, '\t');
        text += line;
    }
}

// Expects an array whose first element is an object such as {"90": "255,128,0,255"}, and returns
// false without touching the keys otherwise. Entries whose name is no number or whose value is no
// string are skipped. New keys are added to those already in the table.
bool tHudClock::readKeyframes(std::vector<KEYFRAME_T>& keys, const picojson::value& member) {
    if (!member.is<picojson::array>() || member.get<picojson::array>().empty() ||
        !member.get<picojson::array>().front().is<picojson::object>())
        return false;
    for (const auto& [key, value] : member.get<picojson::array>().front().get<picojson::object>()) {
        long long angle = 0;
        if (!value.is<std::string>() || !parseInteger(key, angle)) continue;
        // Components that are missing stay 0, so "255,128" gives blue 0 and also alpha 0.
        uint8_t c[4] = {0, 0, 0, 0};
        const char* p = value.get<std::string>().c_str();
        for (uint8_t& component : c) {
            char* end = nullptr;
            // strtoll skips leading spaces, so the padded numbers from writeKeyframes are read
            // back correctly.
            const long long v = std::strtoll(p, &end, 10);
            if (end == p) break;
            component = static_cast<uint8_t>(v);
            p = *end == ',' ? end + 1 : end;
        }
        keys.push_back({static_cast<uint16_t>(angle), Vx::Color(c[0], c[1], c[2], c[3])});
    }
    // The object's members come in string order, where "100" precedes "20"; sampleKeyframes needs
    // them by angle.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const KEYFRAME_T& a, const KEYFRAME_T& b) { return a.mAngle < b.mAngle; });
    return true;
}

void tHudClock::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    tHudTexture::writeJson(text, depth, inner);
    writeKeyframes(text, "SkyColorTop", mSkyColorTop, depth);
    writeKeyframes(text, "SkyColorBottom", mSkyColorBottom, depth);
}

void tHudClock::readJson(const picojson::object& object) {
    tHudTexture::readJson(object);
    for (const auto& [name, table] :
         {std::pair<const char*, std::vector<KEYFRAME_T>*>{"SkyColorTop", &mSkyColorTop},
          {"SkyColorBottom", &mSkyColorBottom}}) {
        const auto member = object.find(name);
        // A table the layout does not mention keeps its contents, and one in the wrong form is
        // reported while loading goes on.
        if (member == object.end()) continue;
        if (!readKeyframes(*table, member->second))
            VX_WARNING("%s: %s is not an array of an object", mName.c_str(), name);
    }
}

// --- the sky ---

tHudClockSky::~tHudClockSky() = default;

// Lays out a fan: point 0 is the centre, and the rim starts at (-w, 0) and moves on by 12 degrees
// a point. The colour follows the cosine, from horizon at the sides to zenith at the top. For i =
// 5 the angle is -30, the point is (-0.5w, 0.87h), and a component going from 0 to 255 is 221.
void tHudClockSky::buildSky(float w, float h, Vx::Color zenith, Vx::Color horizon,
                            Vx::Vec2 points[kSkyVertices], Vx::Color colors[kSkyVertices]) {
    points[0] = Vx::Vec2(0.0f, 0.0f);
    colors[0] = horizon;
    for (uint32_t i = 0; i < kSkyVertices - 1; ++i) {
        const float a = (static_cast<float>(i) * 12.0f - 90.0f) * kDegree;
        const float c = std::cos(a);
        points[i + 1] = Vx::Vec2(w * std::sin(a), h * c);
        const auto mix = [c](uint8_t b, uint8_t z) {
            return static_cast<uint8_t>(std::lround(
                std::clamp(static_cast<float>(b) + (static_cast<float>(z) - b) * c, 0.0f, 255.0f)));
        };
        colors[i + 1] = Vx::Color(mix(horizon.r(), zenith.r()), mix(horizon.g(), zenith.g()),
                                  mix(horizon.b(), zenith.b()), mix(horizon.a(), zenith.a()));
    }
}

// Builds the sun (j = 0) or the moon (j = 1) as a fan and returns its opacity. Negative y is up
// here. The angle m is 0 at the top of the path, which the sun reaches at a sun angle of 90 and
// the moon, half a turn away, at 270.
float tHudClockSky::buildBody(uint32_t j, float angle, float w, float h, POINT_T points[kBodyVertices]) {
    const BODY_T& body = j == 0 ? kSun : kMoon;
    float m = static_cast<float>(j) * 180.0f + (angle - 90.0f);
    if (m >= 360.0f) m -= 360.0f;
    float opacity = 0.0f;
    if (m < 180.0f) {
        // Fades the setting body from full at m = 85 to nothing at 100; at 90, on the horizon, a
        // third is already gone.
        opacity = 1.0f - std::clamp((m - 85.0f) / 15.0f, 0.0f, 1.0f);
    } else {
        // Fades the rising body in from m = 240 to 270. A sun angle of 0 gives m = -90 and full
        // opacity through the other branch, so the two join without a jump.
        opacity = std::clamp((m - 240.0f) / 30.0f, 0.0f, 1.0f);
    }
    const float radians = m * kDegree;
    const Vx::Vec2 p(20.0f * std::sin(radians), -20.0f * std::cos(radians));
    points[0].mPosition = Vx::Vec2(p.x, std::min(p.y, 0.0f));
    points[0].mUv = body.mUvCentre;
    for (uint32_t k = 0; k < kBodyVertices - 1; ++k) {
        const float b = static_cast<float>(k) * 45.0f * kDegree;
        const float xLimit = std::fabs(w * std::sin(b));
        const float yLimit = std::fabs(h * std::cos(b));
        // The upper limit of 0 for y cuts the body off at the horizon.
        const Vx::Vec2 q(std::clamp(p.x + body.mRadius * std::sin(b), -xLimit, xLimit),
                         std::clamp(p.y + body.mRadius * std::cos(b), -yLimit, 0.0f));
        POINT_T& out = points[k + 1];
        out.mPosition = q;
        // Taken from the point after clamping, so a cut-off body shows less of its texture instead
        // of a squeezed one. A full radius from the centre is half the texture extent, half a
        // radius a quarter.
        out.mUv = Vx::Vec2(body.mUvCentre.x + (q.x - p.x) / body.mRadius * 0.5f * body.mUvExtent.x,
                           body.mUvCentre.y + (q.y - p.y) / body.mRadius * 0.5f * body.mUvExtent.y);
    }
    return opacity;
}

namespace {

// Row vector times matrix with z = 0, so r2 drops out and r3 is the translation.
Vx::Vec3 transformPoint(const Vx::Vec2& p, const Vx::Matrix& m) {
    return {p.x * m.r0.x + p.y * m.r1.x + m.r3.x, p.x * m.r0.y + p.y * m.r1.y + m.r3.y,
            p.x * m.r0.z + p.y * m.r1.z + m.r3.z};
}

void putVertex(Vx::sGraphics::TEXTURED_VERTEX_T& out, const Vx::Vec3& p, Vx::Color c, const Vx::Vec2& uv) {
    out = {p.x, p.y, p.z, {c.r(), c.g(), c.b(), c.a()}, uv.x, uv.y};
}

void drawFan(Vx::sGraphics& graphics, uint32_t count) {
    // The vertices must be completely written before this call, since it ends the mapping they
    // were written through and the draw then reads them.
    if (auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
    const uint32_t indices = graphics.drawLineFan(count);
    // No indices means there is nothing to draw.
    if (indices != 0) Zarnik::drawIndexed(indices, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

}  // namespace

// Draws the sky first and then the sun and moon over it, each as a fan of its own.
void tHudClockSky::render() {
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    if (!graphics) return;
    const Vx::Matrix m = getDisplayMatrix();
    const float w = mWidth * 0.5f;
    // On the screen the disc's top is up, against the HUD's downward y.
    const float h = is3d() ? mHeight * 0.5f : -mHeight * 0.5f;
    Vx::Color zenith = mColor[0].mCurrent;
    Vx::Color horizon = mColor[1].mCurrent;
    for (Vx::Color* c : {&zenith, &horizon}) {
        if (mFinalColor.value != 0xFFFFFFFFu) *c = Vx::modulateColor(*c, mFinalColor);
        if (mHudF & HUDF_HSV) *c = Vx::hsvToRgb(*c);
    }
    int32_t blend = mBlend;
    // Mode 0 is kept only if both colours are fully opaque; otherwise the sky's alpha needs a
    // blending mode.
    if (blend == 0 && (zenith.a() != 255 || horizon.a() != 255)) blend = 2;

    Vx::Vec2 points[kSkyVertices];
    Vx::Color colors[kSkyVertices];
    buildSky(w, h, zenith, horizon, points, colors);
    const Vx::sGraphics::PARAM_T param;
    // The sky has no texture, just vertex colours, so its view is null and its coordinates are
    // left at zero.
    const int32_t kind = graphics->setTextureShader(blend, nullptr, param);
    graphics->setShaderParams(kind, !is3d(), param);
    auto* sky = static_cast<Vx::sGraphics::TEXTURED_VERTEX_T*>(
        Zarnik::allocVertices(Vx::sGraphics::kTexturedVertexFormat, kSkyVertices));
    for (uint32_t i = 0; i < kSkyVertices; ++i)
        putVertex(sky[i], transformPoint(points[i], m), colors[i], {});
    drawFan(*graphics, kSkyVertices);

    const cSpecDate* date = sSpec::get() ? sSpec::get()->getDate() : nullptr;
    const float angle = date ? date->mSunAngle : 0.0f;
    const float alpha = mAlpha.mCurrent;
    for (uint32_t j = 0; j < 2; ++j) {
        POINT_T body[kBodyVertices];
        const float opacity = buildBody(j, angle, w, h, body) * alpha;
        // Skips a body that is faded out or below the horizon before its texture is fetched or
        // vertices are taken.
        if (opacity < kEpsilon) continue;
        const Vx::cTexture* texture = Vx::loadHudTexture((j == 0 ? kSun : kMoon).mTexture);
        const Zarnik::CViewBase* view =
            texture ? static_cast<const Zarnik::CViewBase*>(texture->getView().get()) : nullptr;
        // The bodies do not use mode 0 even over an opaque sky, because their opacity varies.
        const int32_t bodyKind = graphics->setTextureShader(blend == 0 ? 2 : blend, view, param);
        graphics->setShaderParams(bodyKind, !is3d(), param);
        // Clamped before the cast, since converting a float outside 0 to 255 to a byte is
        // undefined. An opacity of 0.5 gives 127.
        const Vx::Color white(255, 255, 255, static_cast<uint8_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
        auto* out = static_cast<Vx::sGraphics::TEXTURED_VERTEX_T*>(
            Zarnik::allocVertices(Vx::sGraphics::kTexturedVertexFormat, kBodyVertices));
        for (uint32_t k = 0; k < kBodyVertices; ++k)
            putVertex(out[k], transformPoint(body[k].mPosition, m), white, body[k].mUv);
        drawFan(*graphics, kBodyVertices);
    }
}
