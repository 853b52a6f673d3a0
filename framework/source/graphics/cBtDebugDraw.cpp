/*
 * Collects the lines and contact normals a Bullet world emits and draws them later as line lists.
 * drawWorld empties the records, lets the world call back into drawLine and drawContactPoint, and
 * queues one draw entry; flush, run from that entry, turns the records into vertices. Text and
 * warnings skip the records and go straight to the print system and the log. The records stay in
 * place until the next drawWorld, and the queued entry points into this object, so the object must
 * outlive it.
 */
#include "graphics/cBtDebugDraw.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <cstring>

#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrint.h"
#include "graphics/tCamera.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

constexpr int32_t kColorFormat = 4;

struct VERTEX_T {
    float x, y, z;
    uint8_t rgba[4];
};
// drawSegments copies the array as raw bytes, so the struct must have no padding and must match
// the layout of kColorFormat.
static_assert(sizeof(VERTEX_T) == 16);

// Each two vertices make one separate segment. The ring is unmapped after the copy and before the
// draw, so the vertices are complete when the draw uses them.
void drawSegments(const std::vector<VERTEX_T>& vertices) {
    if (vertices.empty()) return;
    void* room = Zarnik::allocVertices(kColorFormat, static_cast<uint32_t>(vertices.size()));
    std::memcpy(room, vertices.data(), vertices.size() * sizeof(VERTEX_T));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(static_cast<uint32_t>(vertices.size()), Zarnik::TOPOLOGY_LINE_LIST);
}

Vec3 toVec3(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}

}  // namespace

uint8_t cBtDebugDraw::toByte(btScalar channel) {
    const float v = channel * 255.0f;
    // Written as a negated test so that NaN also gives 0. The range is settled before the cast,
    // since converting an out-of-range float to a byte is undefined; 0.5 becomes 127.5 and is cut
    // to 127.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

void cBtDebugDraw::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    mLines.push_back(
        LINE_T{toVec3(from), toVec3(to), {toByte(color.x()), toByte(color.y()), toByte(color.z()), 255}});
}

// Distance and lifetime are ignored: a contact lasts until the next drawWorld, like a line.
void cBtDebugDraw::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar, int,
                                    const btVector3& color) {
    mContacts.push_back(CONTACT_T{
        toVec3(pointOnB), toVec3(normalOnB), {toByte(color.x()), toByte(color.y()), toByte(color.z()), 255}});
}

void cBtDebugDraw::reportErrorWarning(const char* text) {
    VX_WARNING("[Bullet] %s", text ? text : "");
}

// Prints at once instead of recording, so text alone never causes a draw entry. Without a current
// camera the position stays at the origin.
void cBtDebugDraw::draw3dText(const btVector3& location, const char* text) {
    sPrint* print = sPrint::get();
    if (!print) return;
    float x = 0.0f;
    float y = 0.0f;
    if (const sCamera* cameras = sCamera::get()) {
        if (const tCamera* camera = cameras->findById(static_cast<uint8_t>(cameras->getCurrent()))) {
            const Matrix viewProjection =
                Matrix::multiply(camera->getViewMatrix(), camera->getProjectionMatrix());
            const Vec3 p = toVec3(location);
            // The point is multiplied as a row vector with an implied w of 1. Depth is not needed
            // for a screen position, so it is left at zero.
            const Vec4 clip{p.x * viewProjection.r0.x + p.y * viewProjection.r1.x +
                                p.z * viewProjection.r2.x + viewProjection.r3.x,
                            p.x * viewProjection.r0.y + p.y * viewProjection.r1.y +
                                p.z * viewProjection.r2.y + viewProjection.r3.y,
                            0.0f,
                            p.x * viewProjection.r0.w + p.y * viewProjection.r1.w +
                                p.z * viewProjection.r2.w + viewProjection.r3.w};
            const float w = clip.w != 0.0f ? clip.w : 1.0f;
            const cViewport& viewport = camera->getViewport();
            // Maps -1..1 to pixels, with y flipped because clip space points up and the screen
            // down. A clip.x / w of 0 on a 1280 wide viewport gives 640.
            x = (clip.x / w * 0.5f + 0.5f) * viewport.mWidth;
            y = (0.5f - clip.y / w * 0.5f) * viewport.mHeight;
        }
    }
    // The projection is in render pixels; the print space is 720 units high.
    const float scale = iPrim::screenScale();
    if (scale > 0.0f) {
        x /= scale;
        y /= scale;
    }
    print->pushLocate(x - 1.0f, y - 1.0f);
    print->print("%s", text ? text : "");
    print->popLocate();
}

void cBtDebugDraw::drawWorld(btCollisionWorld* world) {
    // Emptied even when disabled, so that switching the drawer off removes the last picture.
    mLines.clear();
    mContacts.clear();
    if (mbEnabled && world) {
        btIDebugDraw* previous = world->getDebugDrawer();
        world->setDebugDrawer(this);
        world->debugDrawWorld();
        // The world gets its former drawer back, so this one is attached only during the call.
        world->setDebugDrawer(previous);
    }
    if (mLines.empty() && mContacts.empty()) return;
    const sCamera* cameras = sCamera::get();
    // One bit for the current camera; the remainder keeps the shift below 32, and without cameras
    // bit 0 is used.
    const uint32_t mask = 1u << ((cameras ? cameras->getCurrent() : 0u) % 32u);
    if (sGraphics* graphics = sGraphics::get())
        graphics->addDraw(kLayer, 0, mask, &cBtDebugDraw::flush, &mDrawObject);
}

std::vector<cBtDebugDraw::LINE_T> cBtDebugDraw::getContactLines() const {
    std::vector<LINE_T> lines;
    lines.reserve(mContacts.size());
    for (const CONTACT_T& contact : mContacts) {
        const uint8_t* c = contact.mColor;
        // A contact at the origin with normal (0, 1, 0) gives a line ending at (0, 15, 0).
        lines.push_back(LINE_T{
            contact.mPoint, contact.mPoint + contact.mNormal * kContactLength, {c[0], c[1], c[2], c[3]}});
    }
    return lines;
}

void cBtDebugDraw::flush(void* drawObject) {
    // The cast is unchecked, so the entry must carry a cDrawObject.
    auto* object = static_cast<cDrawObject*>(drawObject);
    sGraphics* graphics = sGraphics::get();
    if (!object || !graphics || !Zarnik::hasGpuContext()) return;
    const cBtDebugDraw& drawer = *object->mpOwner;
    Zarnik::setCurrentStencilState(nullptr);
    Zarnik::setCurrentRasterizerState(nullptr);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    const sGraphics::PARAM_T param;
    // The returned kind selects the parameters set next, so the shader has to be chosen first.
    const int32_t kind = graphics->setTextureShader(0, nullptr, param);
    graphics->setShaderParams(kind, false, param);
    std::vector<VERTEX_T> vertices;
    vertices.reserve(2 * drawer.mLines.size());
    for (const LINE_T& line : drawer.mLines) {
        const uint8_t* c = line.mColor;
        vertices.push_back({line.mFrom.x, line.mFrom.y, line.mFrom.z, {c[0], c[1], c[2], c[3]}});
        vertices.push_back({line.mTo.x, line.mTo.y, line.mTo.z, {c[0], c[1], c[2], c[3]}});
    }
    drawSegments(vertices);
    // The buffer is reused for the contacts, which go out as a second draw after the lines.
    vertices.clear();
    for (const LINE_T& line : drawer.getContactLines()) {
        const uint8_t* c = line.mColor;
        vertices.push_back({line.mFrom.x, line.mFrom.y, line.mFrom.z, {c[0], c[1], c[2], c[3]}});
        vertices.push_back({line.mTo.x, line.mTo.y, line.mTo.z, {c[0], c[1], c[2], c[3]}});
    }
    drawSegments(vertices);
}

}  // namespace Vx
