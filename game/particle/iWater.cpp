#include "particle/iWater.h"

#include <picojson.h>

#include "device/Buffer.h"
#include "particle/sEffect.h"
#include "stage/BgParamBlock.h"
#include "system/JsonGetters.h"

iWater::iWater(Vx::Task* owner, HitFilter filter) : mpOwner(owner), mHitFilter(std::move(filter)) {
    mWorld = Vx::Matrix();
    mInverseWorld = Vx::inverseMatrix(mWorld);
    if (sEffect* effects = sEffect::get()) effects->addReceiver(this);
}

iWater::~iWater() {
    if (sEffect* effects = sEffect::get()) effects->removeReceiver(this);
}

void iWater::updateA() {
    if (!mbMeshDirty) return;
    mbMeshDirty = false;
    mVertices.clear();
    buildVertices();
    if (mVertices.empty()) return;
    mVertexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, mVertices.data(),
                                                  static_cast<uint32_t>(mVertices.size() * sizeof(float)));
}

void iWater::readJsonFile(const std::string& path, const char* member) {
    readBgParamBlock(path, member, "iWater::readJsonFile",
                     [this](const picojson::object& element) { readJson(element); });
}

void iWater::readJson(const picojson::object& object) {
    int32_t value = 0;
    if (Vx::jsonGetS32(value, object, "mQuality")) mQuality = static_cast<uint8_t>(value);
    if (Vx::jsonGetS32(value, object, "mWaveResolution")) mWaveResolution = static_cast<uint16_t>(value);
    Vx::jsonGetFloat(mWaveHeight, object, "mWaveHeight");
    Vx::jsonGetFloat(mWaveSpeed, object, "mWaveSpeed");
    Vx::jsonGetFloat(mWaveDecay, object, "mWaveDecay");
    if (Vx::jsonGetS32(value, object, "mWaveSimurateStep")) mWaveStep = static_cast<uint8_t>(value);
    Vx::jsonGetFloat(mAlpha, object, "mAlpha");
    static constexpr const char* kTextureKeys[TEXTURE_COUNT] = {
        "mTextureHash[TEXTUREHASH_ENV]",         "mTextureHash[TEXTUREHASH_ENV2]",
        "mTextureHash[TEXTUREHASH_MASK]",        "mTextureHash[TEXTUREHASH_ALGA_DIFFUSE]",
        "mTextureHash[TEXTUREHASH_ALGA_NORMAL]", "mTextureHash[TEXTUREHASH_ALGA_ROUGHNESS]",
        "mTextureHash[TEXTUREHASH_ALGA_MASK]"};
    for (uint8_t i = 0; i < TEXTURE_COUNT; ++i) Vx::jsonGetU32(mTextureIds[i], object, kTextureKeys[i]);
    if (Vx::jsonGetS32(value, object, "mSegment") && takesSegments()) {
        // Every kind keeps its own grid unless the block names one; a grid below 2 has no cells.
        const auto segments = static_cast<uint8_t>(value);
        if (segments != mSegments && segments >= 2) {
            mSegments = segments;
            mbMeshDirty = true;
        }
    }
    Vx::Vec2 size = mSize;
    if (Vx::jsonGetVec2(size, object, "mSize")) setSize(size);
}

void iWater::updateMatrices() {
    mWorld = Vx::Matrix();
    mWorld.r3 = Vx::Vec4(mPosition.x, mPosition.y, mPosition.z, 1.0f);
    mInverseWorld = Vx::inverseMatrix(mWorld);
}
