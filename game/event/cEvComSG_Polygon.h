#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"

namespace Zarnik {
class CConstantBuffer;
class CShader;
}  // namespace Zarnik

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

    // What a draw style is drawn from; one shared object per style lives from the stage
    // manager's start-up to the end of the program.
    class iDrawData {
    public:
        virtual ~iDrawData() = default;
        // A missing key keeps the value it had.
        virtual void readJson(const picojson::object& object) = 0;
        // The style's array of one object, named by the style, at two tabs with its keys at
        // three; last leaves the comma after the closing bracket out.
        virtual void writeJson(std::string& out, uint8_t indent, bool last = false) const = 0;
    };

    // What one render needs of the camera and the frame.
    struct VIEW_T {
        Vx::Matrix mMatrix;  // view x projection (identity without a camera)
        Vx::Matrix mView;
        Vx::Matrix mProjection;
        float mViewportWidth = 0.0f;
        float mViewportHeight = 0.0f;
        float mRenderWidth = 1.0f;
        float mRenderHeight = 1.0f;
        float mTime = 0.0f;  // accumulated frame time x 0.001
    };

    struct KEKKAI_VERTEX_T {
        float x, y, z;
        uint32_t mColor;
        float mScreenU, mScreenV;
        float u, v;
    };
    struct SMOKE_VERTEX_T {
        float x, y, z;
        uint32_t mColor;
        float u, v;
    };

    // The barrier: the blurred scene seen through a scrolling distortion.
    class cDrawData_Kekkai : public iDrawData {
    public:
        static constexpr uint32_t kConstantBytes = 96;
        static constexpr const char* kShaderPath = "Shader/Other/Obj_EvComSensor_Kekkai.zkshd";

        cDrawData_Kekkai();
        ~cDrawData_Kekkai() override;
        void readJson(const picojson::object& object) override;
        void writeJson(std::string& out, uint8_t indent, bool last = false) const override;
        void fillConstants(void* out, const Vx::Matrix& matrix) const;
        // count + 1 vertices: the centre, then one per outline vertex.
        void fillVertices(KEKKAI_VERTEX_T* out, const cEvComSG_Polygon& polygon, const VIEW_T& view) const;

        float mDepthOffset = 0.0f;
        Vx::Vec4 mColor;
        float mEdgeFadePower = 0.0f;
        std::string mUvd_TexturePath;
        Vx::Vec2 mUvd_UvSpeed;
        Vx::Vec2 mUvd_UvRepeat;
        Vx::Vec2 mUvd_Power;
        std::shared_ptr<Zarnik::CShader> mpShader;
        std::shared_ptr<Zarnik::CConstantBuffer> mpConstants;
    };

    // The poison cloud: two scrolling textures fading where they meet the scene's depth.
    class cDrawData_PoisonSmoke : public iDrawData {
    public:
        static constexpr uint32_t kConstantBytes = 144;
        static constexpr const char* kShaderPath = "Shader/Other/Obj_EvComSensor_PoisonSmoke.zkshd";

        cDrawData_PoisonSmoke();
        ~cDrawData_PoisonSmoke() override;
        void readJson(const picojson::object& object) override;
        void writeJson(std::string& out, uint8_t indent, bool last = false) const override;
        void fillConstants(void* out, const Vx::Matrix& matrix, const Vx::Matrix& projection,
                           float time) const;
        void fillVertices(SMOKE_VERTEX_T* out, const cEvComSG_Polygon& polygon) const;

        float mDepthOffset = 0.0f;
        Vx::Vec4 mColor;
        float mEdgeFadePower = 0.0f;
        float mDepthFadeDistance = 0.0f;
        float mDepthFadePower = 0.0f;
        std::string mBase_TexturePath;
        Vx::Vec2 mBase_UvSpeed;
        Vx::Vec2 mBase_UvRepeat;
        std::string mUvd_TexturePath;
        Vx::Vec2 mUvd_UvSpeed;
        Vx::Vec2 mUvd_UvRepeat;
        Vx::Vec2 mUvd_Power;
        std::shared_ptr<Zarnik::CShader> mpShader;
        std::shared_ptr<Zarnik::CConstantBuffer> mpConstants;
    };

    static constexpr const char* kSettingsPath = "Param/Bg/EvComSensorGeometry.json";
    static constexpr uint8_t kDrawLayer = 3;
    static constexpr uint16_t kDrawPriority = 4150;
    static constexpr uint32_t kCentreColor = 0xFFFFFFFFu;
    static constexpr uint32_t kRimColor = 0x00FFFFFFu;

    // Makes the two styles (shaders and constant buffers) and reads the settings file.
    static void setupDrawData();
    // The settings object (the file's root): a "Polygon" that is not an object, or a style
    // member that is not an array whose first element is an object, is logged with the
    // file's name and leaves the settings as they were.
    static void readDrawSettings(const picojson::value& root, const char* fileName);
    // The whole settings file as the styles write it.
    static std::string writeDrawSettings();
    // Null for DrawType 0 and unknown types, and before set-up.
    static iDrawData* getDrawData(uint8_t drawType);
    static void releaseDrawData();

    // DrawType and owner name only: the copy's outline is found again by its first update.
    std::unique_ptr<iEvComSensorGeometry> clone() const override;
    uint8_t getKind() const override { return KIND_POLYGON; }
    void update(cEvComSensor& sensor) override;
    // Queues render with the renderer when the polygon has a style, 3 or more vertices and is
    // in view. The outline as it is; the stage walk is rebuild().
    void draw(cEvComSensor& sensor) override;
    bool isCulled() const;
    // Against an explicit object list and frustum (isCulled takes the current stage's and
    // camera's).
    bool isCulled(const std::vector<std::unique_ptr<iBgObject>>& objects, const Vx::Vec4* planes) const;
    static void render(void* object);
    void renderKekkai(const cDrawData_Kekkai& style) const;
    void renderPoisonSmoke(const cDrawData_PoisonSmoke& style) const;
    static VIEW_T currentView();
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
