// Drawing of polygon sensor areas: the two shared draw styles with their settings file, the
// culling against the owner objects and the camera, and the fan drawn each frame.
#include <cmath>
#include <cstring>
#include <memory>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "event/cEvComSG_Polygon.h"
#include "file/cJsonUtil.h"
#include "file/cResourceJson.h"
#include "graphics/ShaderFile.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

constexpr int32_t kDepthTestNoWrite = 1;
constexpr int32_t kCullNone = 0;
constexpr int32_t kPixelVariant = 2;
constexpr uint32_t kWriteAll = 15;
// Distance from the centre that makes one unit of texture coordinate: a rim vertex 250 away gets
// 0.5 before any repeat.
constexpr float kUvDistance = 500.0f;
constexpr float kCentreEpsilon = 1e-5f;
// Built-in textures of sGraphics: the flat normal stands for a missing distortion map, white
// for a missing base texture.
constexpr uint32_t kWhiteTexture = 0;
constexpr uint32_t kFlatNormalTexture = 3;
constexpr uint32_t kSecondWhiteTexture = 6;
// Used when there is no sGraphics or it reports a size of 0 or less, so the screen coordinates are
// not divided by 0.
constexpr float kDefaultRenderWidth = 1280.0f;
constexpr float kDefaultRenderHeight = 720.0f;

// Owns the shared styles, indexed by DRAW_TYPE. The DRAW_NONE slot stays null, which is why the
// loops over the table test each entry.
std::unique_ptr<cEvComSG_Polygon::iDrawData> gDrawData[cEvComSG_Polygon::DRAW_TYPE_COUNT];

// Position, colour and two UV sets: the barrier's 32-byte vertex.
const Zarnik::CInputLayoutData& kekkaiFormats() {
    // The elements follow the member order of KEKKAI_VERTEX_T: 12 bytes of position, 4 of colour,
    // then 8 and 8 for the two UV sets.
    static const Zarnik::INPUT_ELEMENT_RECORD_T kRecords[] = {
        {Zarnik::SEMANTIC_POSITION, 0, Zarnik::ELEMENT_FLOAT3, 0, -1},
        {Zarnik::SEMANTIC_COLOR, 0, Zarnik::ELEMENT_UBYTE4_UNORM, 0, -1},
        {Zarnik::SEMANTIC_TEXCOORD, 0, Zarnik::ELEMENT_FLOAT2, 0, -1},
        {Zarnik::SEMANTIC_TEXCOORD, 1, Zarnik::ELEMENT_FLOAT2, 0, -1},
        {-1, 0, 0, 0, 0},
    };
    static const Zarnik::CInputLayoutData formats(kRecords, 1);
    return formats;
}
// The vertices are written as plain structs into the vertex ring, so a member added without its
// format element has to fail here rather than shift the vertices that follow.
static_assert(sizeof(cEvComSG_Polygon::KEKKAI_VERTEX_T) == 32);
static_assert(sizeof(cEvComSG_Polygon::SMOKE_VERTEX_T) == 24);
// Position, colour and one UV set: standard format 12.
constexpr int32_t kSmokeFormat = Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD;

// Copies the matrix as it lies in memory, without transposing it; in both constant blocks it takes
// floats 0 to 15.
void putMatrix(float* out, const Vx::Matrix& m) {
    std::memcpy(out, &m, sizeof(float) * 16);
}

void putColor(float* out, const Vx::Vec4& c) {
    out[0] = c.x;
    out[1] = c.y;
    out[2] = c.z;
    out[3] = c.w;
}

// The rim's texture coordinates: the direction from the centre and the distance over 500.
// False when the vertex lies on the centre.
bool rimDirection(const Vx::Vec2& centre, const Vx::Vec2& point, float& sine, float& cosine, float& scaled) {
    // For the centre (0,0) and the point (300,400), d is 500, sine is 0.8, cosine is 0.6 and
    // scaled is 1. The outputs are written only when the result is true, so callers set their own
    // defaults first.
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Tested before the divisions by d below, which have no direction to give at distance 0.
    if (d < kCentreEpsilon) return false;
    const float angle = std::atan2(dy / d, dx / d);
    sine = std::sin(angle);
    cosine = std::cos(angle);
    scaled = d / kUvDistance;
    return true;
}

// The second index is a fallback, tried only when the first has no view. Without sGraphics the
// result is null, which bindView accepts.
const Zarnik::CViewBase* graphicsTexture(uint32_t first, uint32_t second) {
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    if (!graphics) return nullptr;
    const Zarnik::CViewBase* view = graphics->getTexture(first);
    return view ? view : graphics->getTexture(second);
}

// An id of 0 counts as no texture. The null result lets the render functions choose a built-in
// texture instead.
const Zarnik::CViewBase* namedTexture(const std::string& path) {
    const Vx::sTexture* textures = Vx::sTexture::get();
    const uint32_t id = Vx::sTexture::nameToId(path);
    return textures && id != 0 ? textures->getTextureView(id) : nullptr;
}

// With a null view the slot is left with whatever was bound to it before.
void bindView(const Zarnik::CViewBase* view, uint32_t slot) {
    if (view) view->bindPs(slot);
}

// The shared end of both styles: the strip over the fan's index list.
void drawFan(uint32_t vertexCount) {
    // The caller has to have finished fillVertices by now: the ring is unmapped here, before the
    // draw reads it.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    // vertexCount includes the centre. An index count of 0, also used when sGraphics is missing,
    // skips the draw.
    const uint32_t indices = graphics ? graphics->drawLineFan(vertexCount) : 0;
    if (indices != 0) Zarnik::drawIndexed(indices, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// Tested against the scene's depth without writing it, both faces drawn (the outline may wind
// either way).
void setStates() {
    Zarnik::setDepthStencilState(kDepthTestNoWrite);
    Zarnik::setRasterizerState(kCullNone);
}

void readStyle(cEvComSG_Polygon::iDrawData& style, const picojson::object& polygon, const char* name,
               const char* fileName) {
    const auto member = polygon.find(name);
    // A style missing from the file is accepted silently; only one of the wrong form is logged.
    if (member == polygon.end()) return;
    const picojson::value& value = member->second;
    // The order matters: get is valid only after the type test, and front only on an array that is
    // not empty. Elements after the first are ignored.
    if (!value.is<picojson::array>() || value.get<picojson::array>().empty() ||
        !value.get<picojson::array>().front().is<picojson::object>()) {
        VX_WARNING("%s: Polygon: %s is not an array of an object", fileName, name);
        return;
    }
    style.readJson(value.get<picojson::array>().front().get<picojson::object>());
}

}  // namespace

// --- styles ---

cEvComSG_Polygon::cDrawData_Kekkai::cDrawData_Kekkai() {
    // Needs its own vertex format because of the second UV set, which holds the place on the
    // screen.
    mpShader = Vx::ShaderFile::load(kShaderPath, &kekkaiFormats());
    mpConstants = Zarnik::createConstantBuffer(kConstantBytes);
}

cEvComSG_Polygon::cDrawData_Kekkai::~cDrawData_Kekkai() = default;

// Reads the keys that writeJson writes. A setting added to only one of the two would be lost over
// a save and reload.
void cEvComSG_Polygon::cDrawData_Kekkai::readJson(const picojson::object& object) {
    Vx::jsonGetFloat(mDepthOffset, object, "mDepthOffset");
    Vx::jsonGetVec4(mColor, object, "mColor");
    Vx::jsonGetFloat(mEdgeFadePower, object, "mEdgeFadePower");
    Vx::jsonGetString(mUvd_TexturePath, object, "mUvd_TexturePath");
    Vx::jsonGetVec2(mUvd_UvSpeed, object, "mUvd_UvSpeed");
    Vx::jsonGetVec2(mUvd_UvRepeat, object, "mUvd_UvRepeat");
    Vx::jsonGetVec2(mUvd_Power, object, "mUvd_Power");
}

void cEvComSG_Polygon::cDrawData_Kekkai::writeJson(std::string& out, uint8_t indent, bool last) const {
    (void)indent;  // the settings file keeps its styles at two tabs
    // The scope has to outlive the member writes below, as they belong inside its brackets. The
    // last member is the one without a comma, so a key added after it must take over that role.
    Vx::cJsonWriteScope scope(out, kDrawTypeNames[DRAW_KEKKAI], 2, last);
    Vx::jsonWriteFloat(out, "mDepthOffset", mDepthOffset, 3, ",");
    Vx::jsonWriteColor(out, "mColor", mColor, 3, ",");
    Vx::jsonWriteFloat(out, "mEdgeFadePower", mEdgeFadePower, 3, ",");
    Vx::jsonWriteString(out, "mUvd_TexturePath", mUvd_TexturePath, 3, ",");
    Vx::jsonWriteVec2(out, "mUvd_UvSpeed", mUvd_UvSpeed, 3, ",");
    Vx::jsonWriteVec2(out, "mUvd_UvRepeat", mUvd_UvRepeat, 3, ",");
    Vx::jsonWriteVec2(out, "mUvd_Power", mUvd_Power, 3, "");
}

void cEvComSG_Polygon::cDrawData_Kekkai::fillConstants(void* out, const Vx::Matrix& matrix) const {
    // 96 bytes are 24 floats: 16 of matrix, 4 of colour, 2 of distortion power and 1 of edge fade.
    // The last one is unused and stays 0 through the initialiser. The order is a contract with the
    // shader.
    float block[kConstantBytes / sizeof(float)] = {};
    putMatrix(block, matrix);
    putColor(block + 16, mColor);
    block[20] = mUvd_Power.x;
    block[21] = mUvd_Power.y;
    block[22] = mEdgeFadePower;
    // The block is built locally and copied once, so out has to have room for all kConstantBytes.
    std::memcpy(out, block, sizeof(block));
}

void cEvComSG_Polygon::cDrawData_Kekkai::fillVertices(KEKKAI_VERTEX_T* out, const cEvComSG_Polygon& polygon,
                                                      const VIEW_T& view) const {
    // a scrolls along x and b along y, but b is added to u and a to v: the pair is swapped here
    // just as the repeat is.
    const float a = view.mTime * mUvd_UvSpeed.x;
    const float b = view.mTime * mUvd_UvSpeed.y;
    // Finds where a point of the side-view plane falls on the screen and scales it to a texture
    // coordinate, so the vertex samples the blurred scene at its own place. With a render width of
    // 1280, pixel 640 gives u = 0.5.
    const auto screen = [&view](float x, float y, float& u, float& v) {
        const Vx::Vec3 p = Vx::projectToScreen(Vx::Vec3(x, y, 0.0f), view.mViewportWidth,
                                               view.mViewportHeight, view.mProjection, view.mView);
        u = p.x / view.mRenderWidth;
        v = p.y / view.mRenderHeight;
    };
    const Vx::Vec2& centre = polygon.mCenter;
    KEKKAI_VERTEX_T& first = out[0];
    // The centre is at distance 0, so its distortion coordinates are the scroll alone. The screen
    // coordinates are placeholders until the next call fills them.
    first = {centre.x, centre.y, mDepthOffset, kCentreColor, 0.0f, 0.0f, b, a};
    screen(centre.x, centre.y, first.mScreenU, first.mScreenV);
    for (size_t i = 0; i < polygon.mVertices.size(); ++i) {
        const Vx::Vec2& p = polygon.mVertices[i].mPosition;
        KEKKAI_VERTEX_T& vertex = out[i + 1];
        // Starts with the centre's coordinates, which a vertex lying on the centre keeps because
        // rimDirection then returns false.
        vertex = {p.x, p.y, mDepthOffset, kRimColor, 0.0f, 0.0f, b, a};
        screen(p.x, p.y, vertex.mScreenU, vertex.mScreenV);
        float sine = 0.0f;
        float cosine = 0.0f;
        float scaled = 0.0f;
        // With the centre at (0,0), the vertex at (300,400), a repeat of (2,3) and no scroll, u is
        // 0.8 * 1 * 3 = 2.4 and v is 0.6 * 1 * 2 = 1.2.
        if (rimDirection(centre, p, sine, cosine, scaled)) {
            // The repeat's y goes with u and its x with v.
            vertex.u = sine * scaled * mUvd_UvRepeat.y + b;
            vertex.v = cosine * scaled * mUvd_UvRepeat.x + a;
        }
    }
}

cEvComSG_Polygon::cDrawData_PoisonSmoke::cDrawData_PoisonSmoke() {
    // Drawn with the standard formats: its vertex is standard format 12.
    mpShader = Vx::ShaderFile::load(kShaderPath);
    mpConstants = Zarnik::createConstantBuffer(kConstantBytes);
}

cEvComSG_Polygon::cDrawData_PoisonSmoke::~cDrawData_PoisonSmoke() = default;

void cEvComSG_Polygon::cDrawData_PoisonSmoke::readJson(const picojson::object& object) {
    Vx::jsonGetFloat(mDepthOffset, object, "mDepthOffset");
    Vx::jsonGetVec4(mColor, object, "mColor");
    Vx::jsonGetFloat(mEdgeFadePower, object, "mEdgeFadePower");
    Vx::jsonGetFloat(mDepthFadeDistance, object, "mDepthFadeDistance");
    Vx::jsonGetFloat(mDepthFadePower, object, "mDepthFadePower");
    Vx::jsonGetString(mBase_TexturePath, object, "mBase_TexturePath");
    Vx::jsonGetVec2(mBase_UvSpeed, object, "mBase_UvSpeed");
    Vx::jsonGetVec2(mBase_UvRepeat, object, "mBase_UvRepeat");
    Vx::jsonGetString(mUvd_TexturePath, object, "mUvd_TexturePath");
    Vx::jsonGetVec2(mUvd_UvSpeed, object, "mUvd_UvSpeed");
    Vx::jsonGetVec2(mUvd_UvRepeat, object, "mUvd_UvRepeat");
    Vx::jsonGetVec2(mUvd_Power, object, "mUvd_Power");
}

// Keeps to the same keys as readJson above, and like the barrier leaves the comma off its last
// member only.
void cEvComSG_Polygon::cDrawData_PoisonSmoke::writeJson(std::string& out, uint8_t indent, bool last) const {
    (void)indent;  // the settings file keeps its styles at two tabs
    Vx::cJsonWriteScope scope(out, kDrawTypeNames[DRAW_POISON_SMOKE], 2, last);
    Vx::jsonWriteFloat(out, "mDepthOffset", mDepthOffset, 3, ",");
    Vx::jsonWriteColor(out, "mColor", mColor, 3, ",");
    Vx::jsonWriteFloat(out, "mEdgeFadePower", mEdgeFadePower, 3, ",");
    Vx::jsonWriteFloat(out, "mDepthFadeDistance", mDepthFadeDistance, 3, ",");
    Vx::jsonWriteFloat(out, "mDepthFadePower", mDepthFadePower, 3, ",");
    Vx::jsonWriteString(out, "mBase_TexturePath", mBase_TexturePath, 3, ",");
    Vx::jsonWriteVec2(out, "mBase_UvSpeed", mBase_UvSpeed, 3, ",");
    Vx::jsonWriteVec2(out, "mBase_UvRepeat", mBase_UvRepeat, 3, ",");
    Vx::jsonWriteString(out, "mUvd_TexturePath", mUvd_TexturePath, 3, ",");
    Vx::jsonWriteVec2(out, "mUvd_UvSpeed", mUvd_UvSpeed, 3, ",");
    Vx::jsonWriteVec2(out, "mUvd_UvRepeat", mUvd_UvRepeat, 3, ",");
    Vx::jsonWriteVec2(out, "mUvd_Power", mUvd_Power, 3, "");
}

void cEvComSG_Polygon::cDrawData_PoisonSmoke::fillConstants(void* out, const Vx::Matrix& matrix,
                                                            const Vx::Matrix& projection, float time) const {
    // 144 bytes are 36 floats. Indices 0 to 34 are filled below and 35 stays 0; the order has to
    // match the shader's constants.
    float block[kConstantBytes / sizeof(float)] = {};
    putMatrix(block, matrix);
    putColor(block + 16, mColor);
    // Depth back to view distance: 1 / P[3][2] and -P[2][2] / P[3][2].
    block[20] = 1.0f / projection.r3.z;
    // For a projection whose w is the view distance z, depth d is P[2][2] + P[3][2] / z, so d *
    // block[20] + block[21] is 1 / z. With P[2][2] = 1.5 and P[3][2] = -1.5, a depth of 1 gives
    // -0.667 + 1 = 0.333, a distance of 3.
    block[21] = -projection.r2.z / projection.r3.z;
    // A distance of 0 would make an infinity that turns the fade into NaN: no fade instead.
    block[22] = mDepthFadeDistance != 0.0f ? 1.0f / mDepthFadeDistance : 0.0f;
    block[23] = mDepthFadePower;
    // Every pair goes y first.
    block[24] = time * mBase_UvSpeed.y;
    // At time 2, a base speed of (0.1, 0.3) puts 0.6 into block[24] and 0.2 into block[25].
    block[25] = time * mBase_UvSpeed.x;
    block[26] = mBase_UvRepeat.y;
    block[27] = mBase_UvRepeat.x;
    block[28] = time * mUvd_UvSpeed.y;
    block[29] = time * mUvd_UvSpeed.x;
    block[30] = mUvd_UvRepeat.y;
    block[31] = mUvd_UvRepeat.x;
    block[32] = mUvd_Power.y;
    block[33] = mUvd_Power.x;
    block[34] = mEdgeFadePower;
    std::memcpy(out, block, sizeof(block));
}

// Unlike the barrier, the vertices hold only direction times distance. Scroll and repeat go
// through fillConstants, since two textures with different values share this one UV set.
void cEvComSG_Polygon::cDrawData_PoisonSmoke::fillVertices(SMOKE_VERTEX_T* out,
                                                           const cEvComSG_Polygon& polygon) const {
    const Vx::Vec2& centre = polygon.mCenter;
    out[0] = {centre.x, centre.y, mDepthOffset, kCentreColor, 0.0f, 0.0f};
    for (size_t i = 0; i < polygon.mVertices.size(); ++i) {
        const Vx::Vec2& p = polygon.mVertices[i].mPosition;
        SMOKE_VERTEX_T& vertex = out[i + 1];
        // The zero coordinates equal the centre's and remain for a vertex that lies on it.
        vertex = {p.x, p.y, mDepthOffset, kRimColor, 0.0f, 0.0f};
        float sine = 0.0f;
        float cosine = 0.0f;
        float scaled = 0.0f;
        if (rimDirection(centre, p, sine, cosine, scaled)) {
            vertex.u = sine * scaled;
            vertex.v = cosine * scaled;
        }
    }
}

// --- the style table ---

void cEvComSG_Polygon::setupDrawData() {
    // Empties the table first, so a second set-up starts from newly made styles and not from
    // settings read earlier.
    releaseDrawData();
    gDrawData[DRAW_KEKKAI] = std::make_unique<cDrawData_Kekkai>();
    gDrawData[DRAW_POISON_SMOKE] = std::make_unique<cDrawData_PoisonSmoke>();
    // The styles have to exist by now, because readDrawSettings passes over empty slots. If
    // getJson gives null, they keep the values they were constructed with.
    Vx::cJsonUtil file(kSettingsPath);
    if (const Vx::cResourceJson* json = file.getJson()) readDrawSettings(json->getRoot(), kSettingsPath);
}

void cEvComSG_Polygon::readDrawSettings(const picojson::value& root, const char* fileName) {
    // Each level's type is tested before get is called on it, since picojson's get fails on a
    // value of another type.
    if (!root.is<picojson::object>()) {
        VX_WARNING("%s: the root is not an object", fileName);
        return;
    }
    const picojson::object& top = root.get<picojson::object>();
    const auto polygon = top.find(kKindNames[KIND_POLYGON]);
    if (polygon == top.end() || !polygon->second.is<picojson::object>()) {
        VX_WARNING("%s: Polygon is not an object", fileName);
        return;
    }
    for (uint8_t type = 0; type < DRAW_TYPE_COUNT; ++type) {
        // Skips the DRAW_NONE slot, so its table name is not looked up as a key; before set-up it
        // skips the styles as well.
        if (!gDrawData[type]) continue;
        readStyle(*gDrawData[type], polygon->second.get<picojson::object>(), kDrawTypeNames[type], fileName);
    }
}

std::string cEvComSG_Polygon::writeDrawSettings() {
    std::string out = "{\n\t\"Polygon\":{\n";
    // The last filled slot is found beforehand because its style has to be written without a
    // trailing comma. With both styles made, lastType is 2, so the barrier gets a comma and the
    // smoke does not. With none made, Polygon is written as an empty object.
    uint8_t lastType = 0;
    for (uint8_t type = 0; type < DRAW_TYPE_COUNT; ++type) {
        if (gDrawData[type]) lastType = type;
    }
    for (uint8_t type = 0; type < DRAW_TYPE_COUNT; ++type) {
        if (gDrawData[type]) gDrawData[type]->writeJson(out, 2, type == lastType);
    }
    out += "\t}\n}\n";
    return out;
}

// The range test also covers kDrawUnknown (255). The table keeps ownership, so the pointer is
// valid only until the next releaseDrawData or setupDrawData.
cEvComSG_Polygon::iDrawData* cEvComSG_Polygon::getDrawData(uint8_t drawType) {
    return drawType < DRAW_TYPE_COUNT ? gDrawData[drawType].get() : nullptr;
}

// Leaves the slots null, so a render still queued at this point finds no style and draws nothing.
void cEvComSG_Polygon::releaseDrawData() {
    for (auto& style : gDrawData) style.reset();
}

// --- per frame ---

void cEvComSG_Polygon::draw(cEvComSensor& sensor) {
    (void)sensor;
    // The cheap tests come before the culling, which walks the stage's objects for each vertex.
    // Fewer than 3 vertices enclose no area.
    if (mDrawType == DRAW_NONE || mDrawType >= DRAW_TYPE_COUNT || mVertices.size() < 3) return;
    if (isCulled()) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    // The renderer is handed a bare pointer to this polygon, so the polygon has to stay alive and
    // in place until the queued render has run. Without sCamera the mask falls back to 1.
    renderer->addDraw(kDrawLayer, kDrawPriority, cameras ? cameras->getCameraMask() : 1u,
                      &cEvComSG_Polygon::render, this);
}

// Uses camera 0, the same one currentView draws with, so culling and drawing agree on the view.
// With no stage the object list is empty and only the frustum decides.
bool cEvComSG_Polygon::isCulled() const {
    static const std::vector<std::unique_ptr<iBgObject>> kNone;
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    return isCulled(stage ? stage->getObjects() : kNone, camera ? camera->getFrustumPlanes() : nullptr);
}

bool cEvComSG_Polygon::isCulled(const std::vector<std::unique_ptr<iBgObject>>& objects,
                                const Vx::Vec4* planes) const {
    // First the quick answer: one owner object that is not culled makes the area visible. If all
    // are culled the geometry is still tested, since a wide area can reach into the view while its
    // corner objects are outside it.
    for (const VERTEX_T& vertex : mVertices) {
        for (const auto& object : objects) {
            // mObjectId holds the index as uint16_t, and the cast turns it back: an index of -1 is
            // stored as 65535 and compares as -1 again.
            if (!object || object->mIndex != static_cast<int16_t>(vertex.mObjectId)) continue;
            if (!object->hasState(iBgObject::STATE_CULLED)) return false;
            // The first object with the index settles this vertex. An object that has left the
            // stage matches nothing, and the vertex then has no say.
            break;
        }
    }
    // Without a camera there is no view to be in.
    if (!planes) return true;
    // Only the first four planes are handed to the segment test; further planes in the array are
    // not looked at.
    constexpr uint32_t kSidePlanes = 4;
    const size_t count = mVertices.size();
    // Tests the outline's edges on the z = 0 plane; the modulo joins the last vertex to the first,
    // closing the outline.
    for (size_t i = 0; i < count; ++i) {
        const Vx::Vec2& a = mVertices[i].mPosition;
        const Vx::Vec2& b = mVertices[(i + 1) % count].mPosition;
        if (Vx::tCamera::segmentInFrustum(Vx::Vec3(a.x, a.y, 0.0f), Vx::Vec3(b.x, b.y, 0.0f), planes, kSidePlanes))
            return false;
    }
    // A view well inside a large area meets none of its edges, so the lines from the centre to the
    // corners are tested too.
    const Vx::Vec3 centre(mCenter.x, mCenter.y, 0.0f);
    for (const VERTEX_T& vertex : mVertices) {
        const Vx::Vec3 end(vertex.mPosition.x, vertex.mPosition.y, 0.0f);
        if (Vx::tCamera::segmentInFrustum(centre, end, planes, kSidePlanes)) return false;
    }
    return true;
}

cEvComSG_Polygon::VIEW_T cEvComSG_Polygon::currentView() {
    VIEW_T view;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    // Camera 0 supplies everything. If only sCamera exists, the combined matrix is taken from it,
    // while the separate view and projection keep their defaults and the viewport size stays 0.
    if (const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr) {
        view.mMatrix = camera->getViewProjectionMatrix();
        view.mView = camera->getViewMatrix();
        view.mProjection = camera->getProjectionMatrix();
        view.mViewportWidth = camera->getViewport().mWidth;
        view.mViewportHeight = camera->getViewport().mHeight;
    } else if (cameras) {
        view.mMatrix = cameras->getCurrentMatrix(false);
    }
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    const int32_t width = graphics ? graphics->getRenderWidth() : 0;
    const int32_t height = graphics ? graphics->getRenderHeight() : 0;
    view.mRenderWidth = width > 0 ? static_cast<float>(width) : kDefaultRenderWidth;
    view.mRenderHeight = height > 0 ? static_cast<float>(height) : kDefaultRenderHeight;
    const Vx::sTimer* timer = Vx::sTimer::get();
    // Without a timer the time stays at 0, so the textures are drawn without scroll.
    view.mTime = timer ? timer->mTotalTime * 0.001f : 0.0f;
    return view;
}

// The callback queued by draw, static because the renderer takes a plain function and a pointer.
// The vertex count is checked again because the outline may have been rebuilt since it was queued.
void cEvComSG_Polygon::render(void* object) {
    const auto* self = static_cast<const cEvComSG_Polygon*>(object);
    if (!self || self->mVertices.size() < 3) return;
    // The calls below need a GPU context and the main thread; otherwise this frame's area is left
    // out.
    if (!Zarnik::hasGpuContext() || !Zarnik::isMainThread()) return;
    // The casts rely on setupDrawData putting each style class into the slot of its own type. A
    // new style needs a slot there, a case here and a name in kDrawTypeNames.
    switch (self->mDrawType) {
        case DRAW_KEKKAI:
            if (const auto* style = static_cast<const cDrawData_Kekkai*>(getDrawData(DRAW_KEKKAI)))
                self->renderKekkai(*style);
            break;
        case DRAW_POISON_SMOKE:
            if (const auto* style = static_cast<const cDrawData_PoisonSmoke*>(getDrawData(DRAW_POISON_SMOKE)))
                self->renderPoisonSmoke(*style);
            break;
        default:
            break;
    }
}

void cEvComSG_Polygon::renderKekkai(const cDrawData_Kekkai& style) const {
    if (!style.mpShader || !style.mpConstants) return;
    ::sEffect* effects = ::sEffect::get();
    // The barrier samples the blurred scene through slot 0. Without it a white texture is bound,
    // so the slot does not keep an earlier draw's texture.
    const Zarnik::CRenderTarget* blurred = effects ? effects->getBlurredSceneTexture(0) : nullptr;
    setStates();
    style.mpShader->apply(kPixelVariant, kWriteAll);
    bindView(blurred ? static_cast<const Zarnik::CViewBase*>(blurred)
                     : graphicsTexture(kWhiteTexture, kWhiteTexture),
             0);
    const Zarnik::CViewBase* distortion = namedTexture(style.mUvd_TexturePath);
    // A missing distortion map gives way to the flat normal, and that in turn to white.
    bindView(distortion ? distortion : graphicsTexture(kFlatNormalTexture, kWhiteTexture), 1);
    // Taken once and shared, so the matrix in the constants and the screen coordinates and scroll
    // in the vertices belong to the same view and time.
    const VIEW_T view = currentView();
    style.fillConstants(style.mpConstants->mapVsPs(0), view.mMatrix);
    style.mpConstants->unmap();
    // The centre plus one vertex per corner: an outline of 4 corners takes 5. The allocation,
    // fillVertices and drawFan all have to agree on this count.
    const auto count = static_cast<uint32_t>(mVertices.size() + 1);
    auto* vertices = static_cast<KEKKAI_VERTEX_T*>(Zarnik::allocVertices(kekkaiFormats(), 0, count));
    style.fillVertices(vertices, *this, view);
    drawFan(count);
}

void cEvComSG_Polygon::renderPoisonSmoke(const cDrawData_PoisonSmoke& style) const {
    // A style whose shader or constant buffer could not be made draws nothing.
    if (!style.mpShader || !style.mpConstants) return;
    setStates();
    style.mpShader->apply(kPixelVariant, kWriteAll);
    const Zarnik::CViewBase* base = namedTexture(style.mBase_TexturePath);
    bindView(base ? base : graphicsTexture(kWhiteTexture, kSecondWhiteTexture), 0);
    const Zarnik::CViewBase* distortion = namedTexture(style.mUvd_TexturePath);
    bindView(distortion ? distortion : graphicsTexture(kFlatNormalTexture, kWhiteTexture), 1);
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    // The scene depth that the smoke fades against. Without a captured depth, slot 2 is left as it
    // is.
    if (renderer && renderer->getCapturedDepth()) renderer->getCapturedDepth()->bindPs(2);
    const VIEW_T view = currentView();
    // The projection lets the shader turn stored depth into distance, and the time drives both
    // scrolls; the barrier needs neither in its constants.
    style.fillConstants(style.mpConstants->mapVsPs(0), view.mMatrix, view.mProjection, view.mTime);
    style.mpConstants->unmap();
    const auto count = static_cast<uint32_t>(mVertices.size() + 1);
    // The format has to describe SMOKE_VERTEX_T, as fillVertices writes count of them from here.
    // The memory is written before drawFan unmaps the ring.
    auto* vertices = static_cast<SMOKE_VERTEX_T*>(Zarnik::allocVertices(kSmokeFormat, count));
    style.fillVertices(vertices, *this);
    drawFan(count);
}
