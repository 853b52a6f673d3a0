/*
 * Keeps a patch of soil whose look follows the paddy's dryness and which takes marks from effects.
 * Parameters come from the "Soil" block; updateA blends the four loaded materials into the current
 * one and decides culling, and draw queues the render. The constructor registers the task as an
 * effect receiver and the destructor takes it off again. On start the saved plow grid is replayed
 * as a series of hits, so the marks are rebuilt from the save. One acceptance test governs both
 * incoming hits and drawing.
 */
#include "stage/tSoil.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "sConfig.h"
#include "stage/BgParamBlock.h"
#include "stage/tBg.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kParamWho = "tSoil::readParamJson";
constexpr float kPi = 3.14159265358979f;
// The order runs from wettest to driest and is the index order blendMaterial steps through, so the
// two must stay in agreement.
constexpr const char* kMaterialKeys[tSoil::MATERIAL_CURRENT] = {"MaterialWet2", "MaterialWet1",
                                                                "MaterialMoist", "MaterialDry"};
const Vx::Vec4 kNoGlow{0.0f, 0.0f, 0.0f, 1.0f};

// Reads an HSV colour key and converts it; an absent key keeps the colour already converted.
void readHsv(Vx::Vec4& colour, const picojson::object& element, const char* key) {
    Vx::Vec4 hsv = colour;
    // The stored colour is already RGB, so conversion happens only after a key has been read over
    // the copy. Converting without that check would treat RGB as HSV and change the colour on each
    // read.
    if (Vx::jsonFind(element, key) && Vx::jsonGetVec4(hsv, element, key)) colour = tSoil::hsvToRgb(hsv);
}

void readMaterial(tSoil::MATERIAL_T& material, const picojson::object& element) {
    readHsv(material.mColor, element, "mMaterialColor");
    readHsv(material.mSpecularColor, element, "mSpecularColor");
    readHsv(material.mRimColor, element, "mRimColor");
    Vx::jsonGetFloat(material.mRoughness, element, "mRoughness");
    Vx::jsonGetFloat(material.mFresnel, element, "mFresnel");
    Vx::jsonGetFloat(material.mNormalFlat, element, "mNormalFlat");
    Vx::jsonGetFloat(material.mDetailIntensity, element, "mDetailIntensity");
    Vx::jsonGetFloat(material.mFootprint, element, "mFootprint");
}

Vx::Vec4 lerp(const Vx::Vec4& a, const Vx::Vec4& b, float t) {
    return Vx::Vec4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t);
}

// t is not clamped here; a value outside 0..1 extrapolates past the two ends.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

cSpecTanbo* currentPaddy() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

}  // namespace

const char* const tSoil::kTexturePaths[TEXTURE_COUNT] = {
    "Model/Bg/Mura/Tanbo/TA_Tsuchi/Tsuchi_Diffuse.zktex",
    "",
    "Model/Bg/Mura/Tanbo/TA_Tsuchi/Tsuchi_Specular.zktex",
    "Model/Bg/Mura/Tanbo/TA_Tsuchi/Tsuchi_FrsRgh.zktex",
    "Model/Bg/Mura/Tanbo/TA_Tsuchi/Tsuchi_Detail_Normal.zktex",
    "Model/Bg/Mura/Tanbo/TA_Tsuchi/Tsuchi_Height.zktex",
    "Model/Bg/Mura/Tanbo/TA_Tsuchi/Tsuchi_Brush_Footprint.zktex",
    "Model/Bg/Mura/Tanbo/TA_Tsuchi/Tsuchi_Brush_Plow.zktex",
};

// --- colours and materials ---

Vx::Vec4 tSoil::hsvToRgb(const Vx::Vec4& hsva) {
    // Hue is a fraction of the circle. Scaling by just under 360 keeps a hue of 1 in the last
    // sector, number 5, instead of starting again at 0. A hue of 0.5 gives about 3 from below:
    // sector 2 with f near 1, which at full saturation and value is cyan.
    const float h6 = hsva.x * 359.9999f / 60.0f;
    const float floor6 = std::floor(h6);
    const float f = h6 - floor6;
    // A hue outside 0..1 wraps round the circle.
    int sector = static_cast<int>(std::fmod(floor6, 6.0f));
    // fmod keeps the sign of its input: a hue of -0.1 floors to -1, which becomes sector 5.
    if (sector < 0) sector += 6;
    const float s = hsva.y;
    const float v = hsva.z;
    // p is the lowest channel, q falls and t rises across the sector; together with v they fill
    // red, green and blue in an order that depends on the sector.
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    switch (sector) {
        case 0:
            return Vx::Vec4(v, t, p, hsva.w);
        case 1:
            return Vx::Vec4(q, v, p, hsva.w);
        case 2:
            return Vx::Vec4(p, v, t, hsva.w);
        case 3:
            return Vx::Vec4(p, q, v, hsva.w);
        case 4:
            return Vx::Vec4(t, p, v, hsva.w);
        default:
            return Vx::Vec4(v, p, q, hsva.w);
    }
}

tSoil::MATERIAL_T tSoil::blendMaterial(const std::array<MATERIAL_T, MATERIAL_SET_COUNT>& sets,
                                       float dryness) {
    const float x3 = dryness * 3.0f;
    // Three spans join the four sets. A dryness of 0.5 gives 1.5, so s is 1 and t is 0.5, halfway
    // from MaterialWet1 to MaterialMoist. The cap at 2 matters at dryness 1: s stays 2 and t
    // becomes 1, giving MaterialDry itself, where s = 3 would blend from it towards the set after
    // it. The input is expected in 0..1.
    const int s = dryness >= 1e-5f ? std::min(static_cast<int>(std::floor(x3)), 2) : 0;
    const float t = x3 - static_cast<float>(s);
    const MATERIAL_T& a = sets[s];
    const MATERIAL_T& b = sets[s + 1];
    // The result is built apart from the input, so updateA can pass the same array that holds the
    // set it then overwrites.
    MATERIAL_T out;
    out.mColor = lerp(a.mColor, b.mColor, t);
    out.mSpecularColor = lerp(a.mSpecularColor, b.mSpecularColor, t);
    out.mRimColor = lerp(a.mRimColor, b.mRimColor, t);
    out.mRoughness = lerp(a.mRoughness, b.mRoughness, t);
    out.mFresnel = lerp(a.mFresnel, b.mFresnel, t);
    out.mNormalFlat = lerp(a.mNormalFlat, b.mNormalFlat, t);
    out.mDetailIntensity = lerp(a.mDetailIntensity, b.mDetailIntensity, t);
    out.mFootprint = lerp(a.mFootprint, b.mFootprint, t);
    return out;
}

// --- the "Soil" block ---

void tSoil::readParamJson(const std::string& path) {
    readBgParamBlock(path, "Soil", kParamWho,
                     [this, &path](const picojson::object& element) { applyParamJson(element, path); });
}

void tSoil::applyParamJson(const picojson::object& element, const std::string& file) {
    cParam& p = mParam;
    Vx::jsonGetVec2(p.mSize, element, "mSize");
    Vx::jsonGetFloat(p.mDefaultHeightScale, element, "mDefaultHeightScale");
    Vx::jsonGetFloat(p.mHeight, element, "mHeight");
    Vx::jsonGetVec2(p.mHeightRange, element, "mHeightRange");
    Vx::jsonGetFloat(p.mPlowForce, element, "mPlowForce");
    Vx::jsonGetFloat(p.mPlowRestoreForce, element, "mPlowRestoreForce");
    Vx::jsonGetVec2(p.mDetailDistanceRange, element, "mDetailDistanceRange");
    Vx::jsonGetFloat(p.mDetailTextureRepeat, element, "mDetailTextureRepeat");
    // The emissive colour is RGBA as written; the glow the tilling eases towards it starts
    // over with every element.
    Vx::jsonGetVec4(p.mPlowEmissiveColor, element, "mPlowEmissiveColor");
    p.mPlowGlow = kNoGlow;
    readHsv(p.mHeightColorLow, element, "mHeightColorLow");
    readHsv(p.mHeightColorHigh, element, "mHeightColorHigh");
    readHsv(p.mPlowColor, element, "mPlowColor");
    for (uint8_t set = 0; set < MATERIAL_CURRENT; ++set) {
        const picojson::value* member = Vx::jsonFind(element, kMaterialKeys[set]);
        if (!member) continue;
        if (!member->is<picojson::array>()) {
            VX_ERROR("%s: Json type error : \"%s\" is not an array (%s)", kParamWho, kMaterialKeys[set],
                     file.c_str());
            // A member of the wrong type is logged and passed over; the set keeps its earlier
            // values and the remaining sets are still read.
            continue;
        }
        for (const picojson::value& object : member->get<picojson::array>()) {
            if (!object.is<picojson::object>()) {
                VX_ERROR("%s: Json type error : a \"%s\" element is not an object (%s)", kParamWho,
                         kMaterialKeys[set], file.c_str());
                continue;
            }
            // Objects in one array are laid over the same set in turn, so for a colour named twice
            // the later one wins.
            readMaterial(p.mMaterials[set], object.get<picojson::object>());
        }
    }
}

// --- the task ---

tSoil::tSoil(tBg* owner) : mpOwner(owner) {
    setPausable(true);
    setMessageId(-1);
    mWorld = Vx::Matrix();
    mInverseWorld = Vx::Matrix();
    for (uint8_t i = 0; i < TEXTURE_COUNT; ++i)
        mTextureIds[i] = kTexturePaths[i][0] != '\0' ? Vx::sTexture::nameToId(kTexturePaths[i]) : 0;
    mHeightSide = chooseHeightSide();
    createResources();
    if (sEffect* effects = sEffect::get()) effects->addReceiver(this);
}

tSoil::~tSoil() {
    // The receiver list was given this pointer, so it must be taken out before the object goes.
    if (sEffect* effects = sEffect::get()) effects->removeReceiver(this);
}

uint32_t tSoil::chooseHeightSide() {
    const sConfig* config = sConfig::get();
    // Only quality 1 selects the larger side; any other setting, or no configuration, gives 512.
    return config && config->mTanboQuality == 1 ? 1024u : 512u;
}

float tSoil::getDeltaTime() {
    return mpOwner ? mpOwner->getDeltaTime() : Vx::Task::getDeltaTime();
}

void tSoil::start() {
    createGrid();
    resetFromPlowGrid();
}

// The state is marked for rebuilding first, so the flags are set even when there is no size or no
// saved soil and the function leaves early.
void tSoil::resetFromPlowGrid() {
    ++mPlowGridResets;
    mbInitialised = false;
    mbMaskDirty = true;
    const Vx::Vec2& size = mParam.mSize;
    const float length = std::sqrt(size.x * size.x + size.y * size.y);
    // A soil of no size takes no marks (their size would be 0 over 0).
    if (length < 1e-5f) return;
    cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    if (!soil) return;
    // The mutex is held for the whole replay, so a writer that also takes it cannot change the
    // grid between two cells.
    std::lock_guard<std::recursive_mutex> lock(paddy->getMutex());
    // The mark size is a thirty-second of the soil's diagonal, widened by a quarter: a 30 by 40
    // soil has a diagonal of 50 and marks of about 1.95.
    const float radius = length * 0.03125f * 1.25f;
    for (uint8_t row = 0; row < cSpecTanboSoil::kPlowSide; ++row) {
        for (uint8_t column = 0; column < cSpecTanboSoil::kPlowSide; ++column) {
            const uint8_t value = soil->Plow[row * cSpecTanboSoil::kPlowSide + column];
            if (value == 0) continue;
            EFFECT_HIT_T hit;
            hit.mKind = kTypeId;
            hit.mSize = radius;
            // The stored byte becomes a strength: 255 gives 1.8 times the restore force, 128 about
            // 0.9 times.
            hit.mStrength = static_cast<float>(value) / 255.0f * 1.8f * mParam.mPlowRestoreForce;
            // The angle is drawn afresh, so marks rebuilt from the same grid are not turned the
            // same way each time.
            hit.mAngle = Vx::randomFloat(-kPi, kPi);
            hit.mForce = 1;
            // Cells map to local coordinates with x rising by column and the second axis falling
            // by row: row 0, column 0 lands at (-1, 1), and row 8, column 8 at (-0.5, 0.5).
            receiveLocal(hit, column * 0.0625f - 1.0f, 1.0f - row * 0.0625f);
        }
    }
}

// The answer depends on the soil's state alone, not on the hit. That is what lets draw ask the
// same question with an empty probe.
bool tSoil::acceptsHit(const EFFECT_HIT_T& hit) const {
    (void)hit;
    if (mbEnabled == 0) return false;
    if (mpOwner && (mpOwner->getStageState() & tBg::STATE_HIDDEN)) return false;
    const auto* action = dynamic_cast<const sAction*>(iGame::get());
    if (action && (action->mScene.mSceneFlags & sAction::SCENE_STAGE_HIDDEN)) return false;
    if (mbCulled) return false;
    const Vx::Vec2& size = mParam.mSize;
    // This compares the squared diagonal, so the limit corresponds to a length of about 0.003.
    return size.x * size.x + size.y * size.y >= 1e-5f;
}

float tSoil::getKindFactor(uint32_t kind) const {
    // The footprint factor is read from the blended set, so it follows the dryness as of the last
    // updateA.
    if (kind == kFootprintKind) return mParam.mMaterials[MATERIAL_CURRENT].mFootprint;
    if (kind == kTypeId) return mParam.mPlowForce;
    return 0.0f;
}

void tSoil::updateA() {
    // With no time passing, the last blend and culling result stay in force.
    if (mbEnabled == 0 || getDeltaTime() < 1e-5f) return;
    const cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    // Without a saved soil the dryness is 0, which shows the wettest material. The clamp provides
    // the range blendMaterial relies on.
    const float dryness = soil ? std::clamp(soil->mDry, 0.0f, 1.0f) : 0.0f;
    mParam.mMaterials[MATERIAL_CURRENT] = blendMaterial(mParam.mMaterials, dryness);
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    const Vx::Vec2& size = mParam.mSize;
    // The radius is half the diagonal of a square on the longer side, so the sphere encloses the
    // soil however it is turned: 10 by 6 gives about 7.07, where the true half diagonal is 5.83.
    // With no camera the soil counts as visible.
    mbCulled = camera &&
               camera->cullSphere(mWorld.getTranslation(), std::sqrt(2.0f) * std::max(size.x, size.y) * 0.5f);
}

void tSoil::draw() {
    EFFECT_HIT_T probe;
    if (!acceptsHit(probe)) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const uint32_t mask = mpOwner ? mpOwner->getCameraMask() : 1u;
    // Only a plain pointer is queued, and renderCallback casts it back, so the soil has to outlive
    // the queued draw.
    renderer->addDraw(kDrawLayer, mDrawPriority, mask, &tSoil::renderCallback, this);
}

void tSoil::renderCallback(void* object) {
    static_cast<tSoil*>(object)->render();
}
