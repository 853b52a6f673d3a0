/*
 * Draws a belt of grass from geometry kept in the stage area's belt points, where the object's
 * index selects its entry. setIndex either builds GPU buffers from an existing entry or adds an
 * empty one, and draw works only once buffers exist. readJson fills the settings and registers the
 * object in the stage's belt list, which the destructor undoes; writeJson saves the settings that
 * differ from their defaults.
 */
#include "stage/cBgObjectLayerBelt.h"

#include <cmath>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "file/cResourceBolbPoint.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "stage/BgJsonShape.h"
#include "stage/cBgArea.h"
#include "stage/tBg.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sTimer.h"

namespace {

constexpr const char* kWho = "cBgObjectLayerBelt::readJson";
constexpr uint8_t kKeyDepth = 3;
constexpr int32_t kVertexFormat = 15;

}  // namespace

uint32_t cBgObjectLayerBelt::clockSeed() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    const float ms = timer ? timer->mTotalTime * 1000.0f : 0.0f;
    // Converting a float outside the uint32_t range is undefined, so such values and a missing
    // timer give seed 0. A total time of 1.5 seconds gives 1500.
    return ms > 0.0f && ms < 4294967295.0f ? static_cast<uint32_t>(ms) : 0u;
}

cBgObjectLayerBelt::cBgObjectLayerBelt() : mRandomSeed(clockSeed()) {
    mKind = KIND_LAYER_BELT;
}

// A copy takes a new seed from the clock instead of the source's. Buffers and keep-out circles are
// not copied either, so the copy draws nothing until its own buffers are built.
cBgObjectLayerBelt::cBgObjectLayerBelt(const cBgObjectLayerBelt& other)
    : cBgObjectBox(other),
      mLineInterval(other.mLineInterval),
      mNFCurve(other.mNFCurve),
      mHeight(other.mHeight),
      mAmplitude(other.mAmplitude),
      mSlant(other.mSlant),
      mUvRepeat(other.mUvRepeat),
      mWindBending(other.mWindBending),
      mWindCycle(other.mWindCycle),
      mRandomSeed(clockSeed()),
      mpTexture(other.mpTexture) {}

cBgObjectLayerBelt::~cBgObjectLayerBelt() {
    // The stage pointer is used only after isStageLive confirms it, as the object may be destroyed
    // after its stage.
    if (isStageLive()) mpStage->unregisterObject(kBeltList, this);
}

const cResourceBolbPoint* cBgObjectLayerBelt::getBeltPoints() const {
    const cBgArea* area = mpStage ? mpStage->getArea() : nullptr;
    return area ? area->getBeltPoints() : nullptr;
}

void cBgObjectLayerBelt::setIndex(uint16_t index) {
    // The base call comes first because rebuildBuffers finds its belt through mIndex.
    cBgObjectBox::setIndex(index);
    const cResourceBolbPoint* points = getBeltPoints();
    if (points && points->findBelt(index)) {
        rebuildBuffers();
    } else if (cBgArea* area = mpStage ? mpStage->getArea() : nullptr) {
        // The stage's own copy gains the empty entry; a loaded file stays as it was read for
        // the next load of the stage.
        auto* copy = new cResourceBolbPoint(points ? *points : cResourceBolbPoint());
        // The new entry has the index but no vertices or indices, so a later rebuildBuffers would
        // find it and still create nothing.
        copy->appendBelt(cResourceBolbPoint::BELT_T{index, {}, {}});
        area->setBeltPoints(copy, true);
    }
}

void cBgObjectLayerBelt::rebuildBuffers() {
    // Old buffers are dropped before the lookup, so a missing or empty belt leaves nothing for
    // draw to show.
    mpVertexBuffer.reset();
    mpIndexBuffer.reset();
    mIndexCount = 0;
    const cResourceBolbPoint* points = getBeltPoints();
    const cResourceBolbPoint::BELT_T* belt =
        points ? points->findBelt(static_cast<uint16_t>(mIndex)) : nullptr;
    if (!belt || belt->mIndices.empty()) return;
    mpVertexBuffer =
        Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, belt->mVertices.data(),
                                      static_cast<uint32_t>(belt->mVertices.size()));
    // The size is given in bytes: 36 indices take 72.
    mpIndexBuffer =
        Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, belt->mIndices.data(),
                                      static_cast<uint32_t>(belt->mIndices.size() * sizeof(uint16_t)));
    mIndexCount = static_cast<uint32_t>(belt->mIndices.size());
}

// Texture and the two wind settings are what differs between belts here; the sizes and UV segments
// are fixed. Without a texture the id is 0.
cBgGrass::SHADER_SETUP_T cBgObjectLayerBelt::getShaderSetup() const {
    cBgGrass::SHADER_SETUP_T setup;
    setup.mRow = kGrassRow;
    setup.mTextureId = mpTexture ? mpTexture->getId() : 0;
    setup.mWindBending = mWindBending;
    setup.mWindCycle = mWindCycle;
    setup.mSizeX = 30.0f;
    setup.mSizeY = 60.0f;
    setup.mUvSegmentA = 1;
    setup.mUvSegmentB = 1;
    return setup;
}

void cBgObjectLayerBelt::draw(uint8_t layer) {
    if (layer != 0 && layer != 2) return;
    if (!mpVertexBuffer || !mpIndexBuffer) return;
    const cResourceBolbPoint* points = getBeltPoints();
    // The area's belt points can be replaced after the buffers were built, so the entry is checked
    // again before drawing.
    if (!points || !points->findBelt(static_cast<uint16_t>(mIndex))) return;
    if (!Zarnik::hasGpuContext()) return;
    Zarnik::setDepthStencilState(3);
    Zarnik::setRasterizerState(2);
    if (!cBgGrass::setupShader(getShaderSetup())) return;
    mpVertexBuffer->bindVertexBuffer(kVertexFormat);
    Zarnik::bindIndexBuffer(mpIndexBuffer.get(), 0);
    Zarnik::drawIndexed(mIndexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

void cBgObjectLayerBelt::readJson(const picojson::object& element, const std::vector<std::string>& models,
                                  const std::string& file) {
    // A setting whose key fails isValue keeps its current value, so an element needs to hold just
    // what differs from the defaults.
    if (bgJson::isValue(element, "mLineInterval", kWho, file))
        Vx::jsonGetVec2(mLineInterval, element, "mLineInterval");
    if (bgJson::isValue(element, "mNFCurve", kWho, file)) Vx::jsonGetFloat(mNFCurve, element, "mNFCurve");
    if (bgJson::isValue(element, "mHeight", kWho, file)) Vx::jsonGetRangeFloat(mHeight, element, "mHeight");
    if (bgJson::isValue(element, "mAmplitude", kWho, file))
        Vx::jsonGetFloat(mAmplitude, element, "mAmplitude");
    if (bgJson::isValue(element, "mSlant", kWho, file)) Vx::jsonGetVec2(mSlant, element, "mSlant");
    // Starts at 0, so an element without the key looks up texture 0 rather than keeping the
    // earlier texture.
    uint32_t texture = 0;
    if (bgJson::isValue(element, "Texture", kWho, file)) Vx::jsonGetU32(texture, element, "Texture");
    if (bgJson::isValue(element, "mUvRepeat", kWho, file)) Vx::jsonGetFloat(mUvRepeat, element, "mUvRepeat");
    if (bgJson::isValue(element, "mWindBending", kWho, file))
        Vx::jsonGetFloat(mWindBending, element, "mWindBending");
    if (bgJson::isValue(element, "mWindCycle", kWho, file))
        Vx::jsonGetFloat(mWindCycle, element, "mWindCycle");
    if (bgJson::isValue(element, "mRandomSeed", kWho, file))
        Vx::jsonGetU32(mRandomSeed, element, "mRandomSeed");
    // The list is replaced as a whole when the array is present and kept otherwise. Entries that
    // are not objects are dropped, while an object lacking a field still adds a circle with that
    // field's default.
    if (const picojson::array* circles = bgJson::getArray(element, "KeepOut", kWho, file)) {
        mKeepOut.clear();
        for (const picojson::value& entry : *circles) {
            const picojson::object* object = bgJson::elementObject(entry, "KeepOut", kWho, file);
            if (!object) continue;
            KEEP_OUT_T circle;
            if (bgJson::isValue(*object, "mPosition", kWho, file))
                Vx::jsonGetVec2(circle.mPosition, *object, "mPosition");
            if (bgJson::isValue(*object, "mRadius", kWho, file))
                Vx::jsonGetFloat(circle.mRadius, *object, "mRadius");
            mKeepOut.push_back(circle);
        }
    }
    const Vx::sTexture* textures = Vx::sTexture::get();
    mpTexture = textures ? textures->findTexture(texture) : nullptr;
    if (mpStage) mpStage->registerObject(kBeltList, this);
    cBgObjectBox::readJson(element, models, file);
}

void cBgObjectLayerBelt::writeJson(std::string& out, const std::vector<std::string>& models) {
    if (!mKeepOut.empty()) {
        Vx::cJsonWriteScopeSqBrace list(out, "KeepOut", kKeyDepth);
        for (size_t i = 0; i < mKeepOut.size(); ++i) {
            KEEP_OUT_T& circle = mKeepOut[i];
            // Circles are kept on whole units from their first save on.
            circle.mPosition = Vx::Vec2(std::round(circle.mPosition.x), std::round(circle.mPosition.y));
            Vx::cJsonWriteScopeBrace brace(out, kKeyDepth + 1, i + 1 == mKeepOut.size());
            Vx::jsonWriteVec2(out, "mPosition", circle.mPosition, kKeyDepth + 2, ",");
            Vx::jsonWriteFloat(out, "mRadius", circle.mRadius, kKeyDepth + 2, "");
        }
    }
    // A skipped key comes back as the member's default on loading, so the literals in these tests
    // must equal the defaults; changing one side alone would alter saved belts.
    if (!(mLineInterval == Vx::Vec2(100.0f, 40.0f)))
        Vx::jsonWriteVec2(out, "mLineInterval", mLineInterval, kKeyDepth, ",");
    if (mNFCurve != 1.5f) Vx::jsonWriteFloat(out, "mNFCurve", mNFCurve, kKeyDepth, ",");
    if (mHeight.mMin != 30.0f || mHeight.mMax != 40.0f)
        Vx::jsonWriteRange(out, "mHeight", mHeight, kKeyDepth, ",");
    if (mAmplitude != 1.0f) Vx::jsonWriteFloat(out, "mAmplitude", mAmplitude, kKeyDepth, ",");
    if (!(mSlant == Vx::Vec2(30.0f, 0.0f))) Vx::jsonWriteVec2(out, "mSlant", mSlant, kKeyDepth, ",");
    if (mpTexture && mpTexture->getId() != 0)
        Vx::jsonWriteU32(out, "Texture", mpTexture->getId(), kKeyDepth, ",");
    if (mUvRepeat != 1.0f) Vx::jsonWriteFloat(out, "mUvRepeat", mUvRepeat, kKeyDepth, ",");
    if (mWindBending != 1.0f) Vx::jsonWriteFloat(out, "mWindBending", mWindBending, kKeyDepth, ",");
    if (mWindCycle != 1.0f) Vx::jsonWriteFloat(out, "mWindCycle", mWindCycle, kKeyDepth, ",");
    // Written without a test, since the seed comes from the clock and has no fixed default to
    // compare with.
    Vx::jsonWriteU32(out, "mRandomSeed", mRandomSeed, kKeyDepth, ",");
    // The base part goes last: the entries above end with a comma and need more keys after them.
    cBgObjectBox::writeJson(out, models);
}
