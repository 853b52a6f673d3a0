/*
 * Draws and serializes the surface materials of stage objects. createFromJson builds a kind from
 * its Type name, reads the common fields and then lets the kind read its own; writeBlock writes
 * them back and leaves out default values. For a draw, apply checks the family's shared program
 * and constant buffer, sets the render states, uploads the constants and binds the textures, with
 * defaults for empty slots. Programs and buffers live in three file-level families, so setupShared
 * must run before apply can succeed, and apply returns false after releaseShared. update moves the
 * scroll offsets that the next upload reads.
 */
#include "stage/iBoMaterial.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "device/Buffer.h"
#include "device/FileTexture.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "file/cFileContents.h"
#include "graphics/ShaderFile.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/cTexture.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "stage/BgJsonShape.h"
#include "stage/cBgScene.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kReadWho = "iBoMaterial::readJson";
constexpr uint32_t kWriteAll = 15;
// The renderer's default texture kinds of empty slots.
constexpr uint8_t kDefaultDiffuse = 0;
constexpr uint8_t kDefaultLayer = 2;
constexpr uint8_t kDefaultNormal = 3;
constexpr uint8_t kDefaultEnvCube = 6;

// What one family shares: its programs and its constant buffer.
struct FAMILY_T {
    // Rivers fill all four entries, one per variant; the other families use entry 0 and leave the
    // rest null.
    std::shared_ptr<Zarnik::CShader> mShaders[4];
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
    // A missing program is told once per set-up, not every draw.
    std::atomic<bool> mbToldMissing{false};
};
FAMILY_T gConstant;
FAMILY_T gRiver;
FAMILY_T gWaterfall;

// getSharedShader returns a reference, so an index out of range needs a null pointer object that
// outlives the call.
const std::shared_ptr<Zarnik::CShader> kNoShader;

// Entries past count are set to null, so a repeated set-up leaves no older program behind. Without
// a GPU context the buffer stays null, and clearing the flag lets a missing program be reported
// again.
void setupFamily(FAMILY_T& family, const char* const* paths, size_t count, uint32_t bytes) {
    for (size_t i = 0; i < 4; ++i) family.mShaders[i] = i < count ? Vx::ShaderFile::load(paths[i]) : nullptr;
    family.mBuffer = Zarnik::hasGpuContext() ? Zarnik::createConstantBuffer(bytes) : nullptr;
    family.mbToldMissing.store(false);
}

void releaseFamily(FAMILY_T& family) {
    for (auto& shader : family.mShaders) shader.reset();
    family.mBuffer.reset();
}

// The program and buffer of a draw, or false (told once) when either is missing.
bool familyReady(FAMILY_T& family, const std::shared_ptr<Zarnik::CShader>& shader, const char* who) {
    // Without a GPU context the draw is skipped silently, because set-up makes no buffer then and
    // an error would say nothing new.
    if (!Zarnik::hasGpuContext()) return false;
    if (shader && family.mBuffer) return true;
    // exchange hands back the old value in one atomic step, so even with several threads drawing
    // just one of them sees false and logs.
    if (!family.mbToldMissing.exchange(true)) VX_ERROR("%s: Shader not loaded", who);
    return false;
}

const Zarnik::CViewBase* defaultTexture(uint8_t kind) {
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    return graphics ? graphics->getDefaultTexture(kind) : nullptr;
}

// Null both for an empty slot and for a texture that has no view; callers then bind a default
// texture instead.
const Zarnik::CViewBase* slotView(const cBoTextureSlot& slot) {
    return slot.mpTexture && slot.mpTexture->getView() ? slot.mpTexture->getView().get() : nullptr;
}

// A null view leaves the unit as it is, so whatever an earlier draw bound there stays bound.
void bindView(const Zarnik::CViewBase* view, uint32_t unit) {
    if (view) view->bindPs(unit);
}

void bindCapturedDepth(uint32_t unit) {
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (renderer && renderer->getCapturedDepth()) renderer->getCapturedDepth()->bindPs(unit);
}

void putColor(float* out, const Vx::ColorF& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// One slot takes four floats, the scale in the first two and the scrolled offset in the last two;
// the fillConstants methods count on that stride.
void putSlot(float* out, const cBoTextureSlot& slot) {
    const Vx::Vec2 offset = slot.getScrolledOffset();
    out[0] = slot.mUvScale.x;
    out[1] = slot.mUvScale.y;
    out[2] = offset.x;
    out[3] = offset.y;
}

// Exact comparison is enough here: it only decides whether the colour is left out of the JSON, and
// a near-white colour has to be written.
bool isWhite(const Vx::ColorF& c) {
    return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f && c.a == 1.0f;
}

}  // namespace

// --- texture slots ---

const char* const cBoTextureSlot::kUseNames[USE_COUNT] = {"Diffuse", "Normal", "Env"};

// 0 stands for no texture, and readJson reads a hash of 0 the same way.
uint32_t cBoTextureSlot::getTextureHash() const {
    return mpTexture ? mpTexture->getId() : 0;
}

void cBoTextureSlot::readJson(const picojson::object& object) {
    std::string use;
    Vx::jsonGetString(use, object, "Type");
    // The use is cleared first, so an absent or unknown Type leaves USE_NONE, and writeJson then
    // skips the slot.
    mUse = USE_NONE;
    for (uint8_t i = 0; i < USE_COUNT; ++i) {
        if (use == kUseNames[i]) mUse = i;
    }
    uint32_t hash = 0;
    Vx::jsonGetU32(hash, object, "Texture");
    const Vx::sTexture* textures = Vx::sTexture::get();
    // An absent or zero hash clears the pointer, so reading into a slot that already had a texture
    // does not keep the old one.
    mpTexture = hash != 0 && textures ? textures->findTexture(hash) : nullptr;
    Vx::jsonGetVec2(mUvOffset, object, "mUvOffset");
    Vx::jsonGetVec2(mUvScale, object, "mUvScale");
    Vx::jsonGetS16(mScrollTime[0], object, "mUvScrollTime[0]");
    Vx::jsonGetS16(mScrollTime[1], object, "mUvScrollTime[1]");
}

void cBoTextureSlot::writeJson(std::string& out, uint8_t depth, bool last) const {
    // A slot without a known use writes nothing, not even its braces; this also keeps the index
    // into kUseNames in range.
    if (mUse >= USE_COUNT) return;
    Vx::cJsonWriteScopeBrace scope(out, depth, last);
    const uint8_t line = depth + 1;
    if (mpTexture) Vx::jsonWriteHash(out, "Texture", mpTexture->getId(), line);
    if (mUvOffset.x != 0.0f || mUvOffset.y != 0.0f) Vx::jsonWriteVec2(out, "mUvOffset", mUvOffset, line, ",");
    if (mUvScale.x != 1.0f || mUvScale.y != 1.0f) Vx::jsonWriteVec2(out, "mUvScale", mUvScale, line, ",");
    if (mScrollTime[0] != 0) Vx::jsonWriteS16(out, "mUvScrollTime[0]", mScrollTime[0], line);
    if (mScrollTime[1] != 0) Vx::jsonWriteS16(out, "mUvScrollTime[1]", mScrollTime[1], line);
    // Type is written in each case and comes last without a comma, so the optional lines before it
    // can all end with one.
    Vx::jsonWriteString(out, "Type", kUseNames[mUse], line, "");
}

void cBoTextureSlot::update(float delta) {
    for (int i = 0; i < 2; ++i) {
        // The scroll time is the delta needed to move by one whole unit: at 120 and a delta of 1,
        // the offset grows by 1/120 per update. A negative time scrolls the other way, and 0 means
        // no scrolling and must not reach the division.
        if (mScrollTime[i] != 0) mScroll[i] += delta / static_cast<float>(mScrollTime[i]);
    }
}

// --- common ---

const char* const iBoMaterial::kTypeNames[TYPE_COUNT] = {"Constant", "River", "RiverFall", "Waterfall"};

// Returns null for TYPE_NONE and other unknown values, which is how createFromJson notices a bad
// name. A new kind needs a case here and an entry at the same index of kTypeNames.
std::unique_ptr<iBoMaterial> iBoMaterial::create(uint8_t type) {
    switch (type) {
        case TYPE_CONSTANT:
            return std::make_unique<cBoMaterialConstant>();
        case TYPE_RIVER:
            return std::make_unique<cBoMaterialRiver>();
        case TYPE_RIVER_FALL:
            return std::make_unique<cBoMaterialRiverFall>();
        case TYPE_WATERFALL:
            return std::make_unique<cBoMaterialWaterfall>();
        default:
            return nullptr;
    }
}

// The match is exact, including case; an empty name also ends as TYPE_NONE.
uint8_t iBoMaterial::typeFromName(const std::string& name) {
    for (uint8_t i = 0; i < TYPE_COUNT; ++i) {
        if (name == kTypeNames[i]) return i;
    }
    return TYPE_NONE;
}

std::unique_ptr<iBoMaterial> iBoMaterial::createFromJson(const picojson::object& object,
                                                         const std::string& file) {
    std::string type;
    bgJson::getText(type, object, "Type", kReadWho, file);
    std::unique_ptr<iBoMaterial> material = create(typeFromName(type));
    if (!material) {
        VX_ERROR("%s: Unknown material type : %s (%s)", kReadWho, type.c_str(), file.c_str());
        return nullptr;
    }
    // The constructor has already set the kind's own slots and defaults, and the values read now
    // replace them.
    material->readCommonJson(object);
    material->readJson(object, file);
    return material;
}

void iBoMaterial::readCommonJson(const picojson::object& object) {
    uint32_t value = 0;
    // Assigned only when the key is present, so the blend of 2 that a river's constructor sets
    // survives a file without mBlend.
    if (Vx::jsonGetU32(value, object, "mBlend")) mBlend = static_cast<uint8_t>(value);
    if (Vx::jsonGetU32(value, object, "mCullMode")) mCullMode = static_cast<uint8_t>(value);
    Vx::jsonGetVec4(mColor, object, "mColor");
    Vx::jsonGetBool(mbZTest, object, "mbZTest");
    Vx::jsonGetBool(mbNoZWrite, object, "mbNoZWrite");
}

void iBoMaterial::writeBlock(std::string& out, uint8_t depth) const {
    Vx::cJsonWriteScope scope(out, "Material", depth);
    const uint8_t line = depth + 1;
    // The kind's own fields come first and Type closes the block, so each line before Type can
    // carry its comma whichever of them are left out.
    writeJson(out, line);
    // A blend of 0 is normally left out. A kind that starts with another blend needs
    // alwaysWritesBlend: a river set to 0 would otherwise read back as 2.
    if (mBlend != 0 || alwaysWritesBlend()) Vx::jsonWriteU8(out, "mBlend", mBlend, line, ",");
    if (mCullMode != 2) Vx::jsonWriteU8(out, "mCullMode", mCullMode, line, ",");
    if (!mbZTest) Vx::jsonWriteString(out, "mbZTest", "0", line, ",");
    if (mbNoZWrite) Vx::jsonWriteString(out, "mbNoZWrite", "1", line, ",");
    if (!isWhite(mColor)) Vx::jsonWriteColor(out, "mColor", mColor, line, ",");
    const uint8_t type = getType();
    Vx::jsonWriteString(out, "Type", type < TYPE_COUNT ? kTypeNames[type] : "", line, "");
}

void iBoMaterial::update(float delta) {
    for (cBoTextureSlot& slot : mSlots) slot.update(delta);
}

// Appends to the caller's list without clearing it. Textures without a file entry are skipped, and
// a texture used by two slots is listed twice.
void iBoMaterial::collectTexturePaths(std::vector<std::string>& paths) const {
    for (const cBoTextureSlot& slot : mSlots) {
        if (slot.mpTexture && slot.mpTexture->getEntry())
            paths.push_back(slot.mpTexture->getEntry()->getPath().getFullPath());
    }
}

// Two switches packed into an index of 0 to 3: the depth test adds 1 and depth writing adds 2. A
// material that tests but does not write gets 1, one that does both gets 3.
int32_t iBoMaterial::getDepthStencilEntry() const {
    return (mbZTest ? 1 : 0) + 2 * (writesDepth() ? 1 : 0);
}

// The states that do not depend on the kind. The blend is not among them, as each apply passes it
// along with its program.
void iBoMaterial::applyCommon() const {
    Zarnik::setDepthStencilState(getDepthStencilEntry());
    Zarnik::setRasterizerState(mCullMode);
    Vx::sShader::bindDefaultScene();
}

void iBoMaterial::readSlots(const picojson::object& object, const std::string& file) {
    const picojson::array* array = bgJson::getArray(object, "Texture", kReadWho, file);
    if (!array) return;
    // The position in the array decides the slot. Surplus elements are ignored, slots beyond a
    // short array keep what the constructor gave them, and an element that is not an object is
    // passed over without shifting those after it.
    const size_t count = std::min(array->size(), mSlots.size());
    for (size_t i = 0; i < count; ++i) {
        if (const picojson::object* slot = bgJson::elementObject((*array)[i], "Texture", kReadWho, file))
            mSlots[i].readJson(*slot);
    }
}

void iBoMaterial::writeSlots(std::string& out, uint8_t depth) const {
    // Trailing slots without a use write nothing, so they are cut off first; otherwise the last
    // slot really written would still end in a comma. With the uses normal, diffuse, none, last
    // becomes 2 and slot 1 closes the array.
    size_t last = mSlots.size();
    while (last > 0 && mSlots[last - 1].mUse >= cBoTextureSlot::USE_COUNT) --last;
    Vx::cJsonWriteScopeSqBrace scope(out, "Texture", depth);
    for (size_t i = 0; i < last; ++i) mSlots[i].writeJson(out, depth + 1, i + 1 == last);
}

// --- constant ---

cBoMaterialConstant::cBoMaterialConstant() {
    mSlots.emplace_back(cBoTextureSlot::USE_DIFFUSE, "Diffuse");
}

void cBoMaterialConstant::setupShared() {
    const char* const paths[] = {kShaderPath};
    setupFamily(gConstant, paths, 1, kConstantBytes);
}

void cBoMaterialConstant::releaseShared() {
    releaseFamily(gConstant);
}

const std::shared_ptr<Zarnik::CShader>& cBoMaterialConstant::getSharedShader() {
    return gConstant.mShaders[0];
}

void cBoMaterialConstant::readJson(const picojson::object& object, const std::string& file) {
    const picojson::array* array = bgJson::getArray(object, "Texture", kReadWho, file);
    if (!array) return;
    // Every object of the array is read into the one slot, so with two of them the second decides
    // the texture and the use.
    for (const picojson::value& element : *array) {
        if (const picojson::object* slot = bgJson::elementObject(element, "Texture", kReadWho, file))
            mSlots[0].readJson(*slot);
    }
}

void cBoMaterialConstant::writeJson(std::string& out, uint8_t depth) const {
    writeSlots(out, depth);
}

// Floats 0 to 3 hold the colour and 4 to 7 the slot's scale and offset; the order has to agree
// with the program's constant buffer.
void cBoMaterialConstant::fillConstants(float (&out)[kConstantBytes / 4]) const {
    putColor(out, mColor);
    putSlot(out + 4, mSlots[0]);
}

bool cBoMaterialConstant::apply() {
    const auto& shader = gConstant.mShaders[0];
    if (!familyReady(gConstant, shader, "cBoMaterialConstant::apply")) return false;
    applyCommon();
    shader->apply(mBlend, kWriteAll);
    {
        // The values are built in a local array and copied in one go, so the mapped memory is
        // written once and not read. The braces end the mapping before the texture is bound.
        Vx::cScopedMapCB<float> constants(*gConstant.mBuffer, 1);
        float values[kConstantBytes / 4];
        fillConstants(values);
        std::memcpy(constants.get(), values, sizeof(values));
    }
    const Zarnik::CViewBase* view = slotView(mSlots[0]);
    bindView(view ? view : defaultTexture(kDefaultDiffuse), 0);
    return true;
}

// --- rivers ---

const char* const iBoMaterialRiver::kShaderPaths[4] = {
    "Shader/BgObject/BoRiver.zkshd", "Shader/BgObject/BoRiver_Fall.zkshd",
    "Shader/BgObject/BoRiver_Refract.zkshd", "Shader/BgObject/BoRiver_FallRefract.zkshd"};

iBoMaterialRiver::iBoMaterialRiver() {
    mBlend = 2;
}

// The order is a contract: fillConstants and apply take slots 0 and 1 as normal maps and 2 to 4 as
// diffuse layers. The cube map is bound from the scene, not from the env slot.
cBoMaterialRiver::cBoMaterialRiver() {
    mSlots = {{cBoTextureSlot::USE_NORMAL, "A"},  {cBoTextureSlot::USE_NORMAL, "B"},
              {cBoTextureSlot::USE_DIFFUSE, "A"}, {cBoTextureSlot::USE_DIFFUSE, "B"},
              {cBoTextureSlot::USE_DIFFUSE, "C"}, {cBoTextureSlot::USE_ENV, "*unuse*"}};
}

// Slots 0 to 4 match the plain river, so both kinds share the same code; 5 to 7 add the vertical
// layers, which moves the env slot to 8.
cBoMaterialRiverFall::cBoMaterialRiverFall() {
    mSlots = {{cBoTextureSlot::USE_NORMAL, "A"},
              {cBoTextureSlot::USE_NORMAL, "B"},
              {cBoTextureSlot::USE_DIFFUSE, "Horizontal A"},
              {cBoTextureSlot::USE_DIFFUSE, "Horizontal B"},
              {cBoTextureSlot::USE_DIFFUSE, "Horizontal C"},
              {cBoTextureSlot::USE_DIFFUSE, "Vertical A"},
              {cBoTextureSlot::USE_DIFFUSE, "Vertical B"},
              {cBoTextureSlot::USE_DIFFUSE, "Vertical C"},
              {cBoTextureSlot::USE_ENV, "*unuse*"}};
}

void iBoMaterialRiver::setupShared() {
    setupFamily(gRiver, kShaderPaths, 4, kConstantBytes);
}

void iBoMaterialRiver::releaseShared() {
    releaseFamily(gRiver);
}

// The reference points into the shared family, so what it refers to changes with setupShared and
// becomes null after releaseShared.
const std::shared_ptr<Zarnik::CShader>& iBoMaterialRiver::getSharedShader(uint8_t index) {
    return index < 4 ? gRiver.mShaders[index] : kNoShader;
}

void iBoMaterialRiver::update(float delta) {
    iBoMaterial::update(delta);
    mWaterMaterial.updateLightFactor();
}

void iBoMaterialRiver::readJson(const picojson::object& object, const std::string& file) {
    mWaterMaterial.readJson(object, "WaterMaterial", file);
    readSlots(object, file);
}

void iBoMaterialRiver::writeJson(std::string& out, uint8_t depth) const {
    mWaterMaterial.writeJson(out, "WaterMaterial", depth);
    writeSlots(out, depth);
}

void iBoMaterialRiver::fillConstants(float (&out)[kConstantBytes / 4]) const {
    // out is a reference to an array, so sizeof covers all of it. Clearing matters because the
    // whole array is uploaded, including floats that no line below sets.
    std::memset(out, 0, sizeof(out));
    putColor(out, mColor);
    const uint8_t count = getBufferSlotCount();
    // Slot i starts at float 4 + 4 * i, after the colour, so slot 2 fills floats 12 to 15.
    for (uint8_t i = 0; i < count && i < mSlots.size(); ++i) putSlot(out + 4 + 4 * i, mSlots[i]);
    // Both ends are included, and indices past the slot list count as empty.
    auto anyTexture = [this](size_t first, size_t last) {
        for (size_t i = first; i <= last && i < mSlots.size(); ++i) {
            if (mSlots[i].mpTexture) return true;
        }
        return false;
    };
    // 1 tells the program that none of the three layers has a texture; a single one is enough for
    // 0. The vertical flag is set for falls alone, since slot 5 of a plain river is its env slot.
    out[kNoDiffuseFloat] = anyTexture(2, 4) ? 0.0f : 1.0f;
    if (isFall()) out[kNoVerticalFloat] = anyTexture(5, 7) ? 0.0f : 1.0f;
}

bool iBoMaterialRiver::apply() {
    // Asked once and kept, so that the choice of program and the binding of the blurred scene at
    // the end agree.
    const bool refraction = refracts();
    Zarnik::CRenderTarget* blurred = nullptr;
    if (refraction) {
        if (::sEffect* effects = ::sEffect::get()) blurred = effects->getBlurredSceneTexture(0);
    }
    // The index follows the order of kShaderPaths: falling adds 1 and refraction adds 2, so a
    // refracting fall takes entry 3, BoRiver_FallRefract.
    const auto& shader = gRiver.mShaders[(isFall() ? 1 : 0) + (refraction ? 2 : 0)];
    if (!familyReady(gRiver, shader, "iBoMaterialRiver::apply")) return false;
    applyCommon();
    shader->apply(mBlend, kWriteAll);
    {
        Vx::cScopedMapCB<float> constants(*gRiver.mBuffer, 1);
        float values[kConstantBytes / 4];
        fillConstants(values);
        std::memcpy(constants.get(), values, sizeof(values));
    }
    mWaterMaterial.applyConstants();
    const uint8_t count = getBufferSlotCount();
    for (uint8_t i = 0; i < count && i < mSlots.size(); ++i) {
        const Zarnik::CViewBase* view = slotView(mSlots[i]);
        // The slot index is also the texture unit. The first two slots are normal maps and need a
        // default normal texture; the others fall back to the default layer.
        bindView(view ? view : defaultTexture(i < 2 ? kDefaultNormal : kDefaultLayer), i);
    }
    const Zarnik::CViewBase* env = nullptr;
    // The environment belongs to the scene of the current stage. Each step of the way may be null,
    // and a break at any of them ends in the default cube.
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    const cBgScene* scene = stage ? stage->getScene() : nullptr;
    if (scene && scene->getEnvCube() && scene->getEnvCube()->getView())
        env = scene->getEnvCube()->getView().get();
    bindView(env ? env : defaultTexture(kDefaultEnvCube), kEnvRegister);
    bindCapturedDepth(kDepthRegister);
    if (refraction && blurred) blurred->bindPs(kBlurredRegister);
    return true;
}

// --- waterfall ---

cBoMaterialWaterfall::cBoMaterialWaterfall() {
    // Three like diffuse layers without labels; fillConstants and apply index exactly three, so
    // the count must not shrink.
    mSlots.assign(3, cBoTextureSlot(cBoTextureSlot::USE_DIFFUSE, nullptr));
}

void cBoMaterialWaterfall::setupShared() {
    const char* const paths[] = {kShaderPath};
    setupFamily(gWaterfall, paths, 1, kConstantBytes);
}

void cBoMaterialWaterfall::releaseShared() {
    releaseFamily(gWaterfall);
}

const std::shared_ptr<Zarnik::CShader>& cBoMaterialWaterfall::getSharedShader() {
    return gWaterfall.mShaders[0];
}

void cBoMaterialWaterfall::readJson(const picojson::object& object, const std::string& file) {
    Vx::jsonGetFloat(mDepthFadeDistance, object, "mDepthFadeDistance");
    Vx::jsonGetFloat(mDepthFadeContrast, object, "mDepthFadeContrast");
    Vx::jsonGetVec4(mDepthFadeColor, object, "mDepthFadeColor");
    readSlots(object, file);
}

void cBoMaterialWaterfall::writeJson(std::string& out, uint8_t depth) const {
    // A value is left out when it equals the number here, so these numbers must match the members'
    // initial values; otherwise a file without the key would read back differently.
    if (mDepthFadeDistance != 15.0f)
        Vx::jsonWriteFloat(out, "mDepthFadeDistance", mDepthFadeDistance, depth, ",");
    if (mDepthFadeContrast != 3.0f)
        Vx::jsonWriteFloat(out, "mDepthFadeContrast", mDepthFadeContrast, depth, ",");
    const Vx::ColorF& c = mDepthFadeColor;
    if (c.r != 1.0f || c.g != 1.0f || c.b != 1.0f || c.a != 0.0f)
        Vx::jsonWriteColor(out, "mDepthFadeColor", c, depth, ",");
    writeSlots(out, depth);
}

void cBoMaterialWaterfall::fillConstants(float (&out)[kConstantBytes / 4],
                                         const Vx::Matrix& projection) const {
    std::memset(out, 0, sizeof(out));
    putColor(out, mColor);
    // Depth d in the captured buffer gives the reciprocal of the view depth as d / b - a / b.
    const float a = projection.r2.z;
    const float b = projection.r3.z;
    // With a = 2 and b = -2, a projection from depth 1 to 2, these two are -0.5 and 1: a captured
    // 0 gives 1, the reciprocal of 1, and a captured 1 gives 0.5, the reciprocal of 2. A zero b
    // would divide by zero, so both become 0.
    out[4] = b != 0.0f ? 1.0f / b : 0.0f;
    out[5] = b != 0.0f ? -a / b : 0.0f;
    // The reciprocal lets the program multiply: a distance of 15 becomes about 0.067, and a
    // distance of 0 becomes 0 instead of infinity.
    out[6] = mDepthFadeDistance != 0.0f ? 1.0f / mDepthFadeDistance : 0.0f;
    out[7] = mDepthFadeContrast;
    putColor(out + 8, mDepthFadeColor);
    // The three slots start at floats 12, 16 and 20, directly after the fade colour at 8 to 11.
    for (size_t i = 0; i < 3; ++i) putSlot(out + 12 + 4 * i, mSlots[i]);
}

bool cBoMaterialWaterfall::apply() {
    const auto& shader = gWaterfall.mShaders[0];
    if (!familyReady(gWaterfall, shader, "cBoMaterialWaterfall::apply")) return false;
    applyCommon();
    shader->apply(mBlend, kWriteAll);
    {
        // Without an active camera the default-constructed matrix is used; fillConstants covers
        // the case that its r3.z is 0.
        Vx::Matrix projection;
        const Vx::sCamera* cameras = Vx::sCamera::get();
        if (const Vx::tCamera* camera = cameras ? cameras->getActiveCamera() : nullptr)
            projection = camera->getProjectionMatrix();
        Vx::cScopedMapCB<float> constants(*gWaterfall.mBuffer, 1);
        float values[kConstantBytes / 4];
        fillConstants(values, projection);
        std::memcpy(constants.get(), values, sizeof(values));
    }
    for (uint8_t i = 0; i < 3; ++i) {
        const Zarnik::CViewBase* view = slotView(mSlots[i]);
        bindView(view ? view : defaultTexture(kDefaultLayer), i);
    }
    // The fade compares the surface with the scene behind it, so the program needs the captured
    // depth; without one the register keeps its earlier binding.
    bindCapturedDepth(kDepthRegister);
    return true;
}
