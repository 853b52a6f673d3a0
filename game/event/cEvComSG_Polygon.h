#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "system/Object.h"

class cEvComSensor;
class iBgObject;

// The area of a sensor when it is not the event object's own volume. Only x and y of a point
// count: areas are outlines on the side-view plane.
class iEvComSensorGeometry : public Vx::Object {
public:
    enum KIND : uint8_t { KIND_POLYGON = 0, KIND_COUNT = 1 };
    static constexpr const char* kKindNames[KIND_COUNT] = {"Polygon"};

    ~iEvComSensorGeometry() override = default;
    virtual std::unique_ptr<iEvComSensorGeometry> clone() const = 0;
    virtual uint8_t getKind() const = 0;
    // Once a frame while the sensor's event object is active.
    virtual void update(cEvComSensor& sensor) { (void)sensor; }
    virtual void draw(cEvComSensor& sensor) { (void)sensor; }
    virtual bool contains(const cEvComSensor& sensor, const Vx::Vec3& point) const = 0;
    // The members inside the geometry's object; the caller writes the scope.
    virtual void writeJson(std::string& out, uint8_t indent) const = 0;
    virtual void readJson(const picojson::object& object) = 0;
};

// An outline through the stage objects whose name contains mOwnerName: the current stage's
// objects are looked up every frame, and the outline is rebuilt (ordered by angle about the
// objects' mean) only when one appeared, went or moved, so placing or moving the marker
// objects reshapes the area.
class cEvComSG_Polygon : public iEvComSensorGeometry {
public:
    enum DRAW_TYPE : uint8_t { DRAW_NONE = 0, DRAW_KEKKAI = 1, DRAW_POISON_SMOKE = 2, DRAW_TYPE_COUNT = 3 };
    static constexpr const char* kDrawTypeNames[DRAW_TYPE_COUNT] = {"-", "Kekkai", "PoisonSmoke"};
    // A DrawType name outside the table: never drawn.
    static constexpr uint8_t kDrawUnknown = 255;

    struct VERTEX_T {
        uint16_t mObjectId = 0;
        Vx::Vec2 mPosition;
    };

    cEvComSG_Polygon() = default;
    ~cEvComSG_Polygon() override = default;

    // The draw styles' settings are read once the stage manager starts; nothing draws yet.
    static void setupDrawData() {}

    // DrawType and owner name only: the copy's outline is found again by its first update.
    std::unique_ptr<iEvComSensorGeometry> clone() const override;
    uint8_t getKind() const override { return KIND_POLYGON; }
    void update(cEvComSensor& sensor) override;
    // The outline as it is; the stage walk is rebuild().
    void draw(cEvComSensor& sensor) override { (void)sensor; }
    bool contains(const cEvComSensor& sensor, const Vx::Vec3& point) const override;
    // Non-zero winding over the outline, edges half-open at their upper end; false below 3
    // vertices.
    bool contains(const Vx::Vec2& point) const;
    void writeJson(std::string& out, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    // Against an explicit object list (the current stage's in update).
    void rebuild(const std::vector<std::unique_ptr<iBgObject>>& objects);

    uint8_t mDrawType = DRAW_NONE;
    std::string mOwnerName;
    std::vector<VERTEX_T> mVertices;
    Vx::Vec2 mCenter;

private:
    struct CANDIDATE_T {
        uint16_t mObjectId;
        Vx::Vec2 mPosition;
        float mAngle;
    };
    bool matchesCandidates() const;
    // Reused every frame so that an unchanged outline costs no allocation.
    std::vector<CANDIDATE_T> mCandidates;
};
