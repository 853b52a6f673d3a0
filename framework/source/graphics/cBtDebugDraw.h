#pragma once
#include <LinearMath/btIDebugDraw.h>

#include <cstdint>
#include <vector>

#include "math/Vector.h"
#include "system/Object.h"

class btCollisionWorld;

namespace Vx {

// The physics world's debug drawing on the renderer: lines and contact normals collected
// while the world draws itself, drawn in one batch from one draw entry.
class cBtDebugDraw : public btIDebugDraw {
public:
    // Red, green, blue, alpha: the vertex colour element's order.
    struct LINE_T {
        Vec3 mFrom;
        Vec3 mTo;
        uint8_t mColor[4];
    };
    struct CONTACT_T {
        Vec3 mPoint;
        Vec3 mNormal;
        uint8_t mColor[4];
    };
    static_assert(sizeof(LINE_T) == 28 && sizeof(CONTACT_T) == 28);

    // What the draw entry carries.
    class cDrawObject : public Object {
    public:
        explicit cDrawObject(cBtDebugDraw* owner) : mpOwner(owner) {}
        cBtDebugDraw* mpOwner;
    };

    static constexpr int kDebugMode = DBG_DrawWireframe | DBG_DrawFeaturesText | DBG_DrawContactPoints |
                                      DBG_DrawText | DBG_ProfileTimings | DBG_DrawConstraints;
    static constexpr float kContactLength = 15.0f;
    static constexpr uint8_t kLayer = 8;

    cBtDebugDraw() : mDrawObject(this) {}
    ~cBtDebugDraw() override = default;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    void reportErrorWarning(const char* text) override;
    // At the current camera's projection of the location, in the 720-unit print space.
    void draw3dText(const btVector3& location, const char* text) override;
    void setDebugMode(int) override {}
    int getDebugMode() const override { return kDebugMode; }

    // The physics draw step: empties the records; when enabled and a world is given the
    // world draws itself through this drawer, and anything collected gets one draw entry.
    void drawWorld(btCollisionWorld* world);
    // The draw entry's callback, with the draw object.
    static void flush(void* drawObject);

    // A Bullet colour channel (0..1) as a byte, clamped.
    static uint8_t toByte(btScalar channel);

    const std::vector<LINE_T>& getLines() const { return mLines; }
    const std::vector<CONTACT_T>& getContacts() const { return mContacts; }
    // The contacts as the lines flush draws: from the point along the normal, 15 units.
    std::vector<LINE_T> getContactLines() const;

    // Each switch of the system debug page inverts it.
    uint8_t mbEnabled = 0;

private:
    std::vector<LINE_T> mLines;
    std::vector<CONTACT_T> mContacts;
    cDrawObject mDrawObject;
};

}  // namespace Vx
