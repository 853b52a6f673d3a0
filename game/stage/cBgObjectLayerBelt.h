#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "math/cRangeValue.h"
#include "stage/cBgGrass.h"
#include "stage/cBgObjectBox.h"

namespace Zarnik {
class CImmutableBuffer;
}
namespace Vx {
class cTexture;
}
class cResourceBolbPoint;

// A belt of grass-like cards (type 6), drawn with the grass programs and their sway. Its cards
// are prepared ahead in the stage's belt point file, one entry per belt keyed by the object's
// index; setIndex turns the entry into two immutable buffers. The generation parameters only
// travel with the stage data (a stage tool makes the cards from them); the texture and the two
// wind values are what drawing uses. It keeps the box's bounds, hit tests and event box but has
// no collision of its own.
class cBgObjectLayerBelt : public cBgObjectBox {
public:
    // The stage list belts join.
    static constexpr uint16_t kBeltList = 2;
    static constexpr uint8_t kGrassRow = 1;

    struct KEEP_OUT_T {
        Vx::Vec2 mPosition{0.0f, 0.0f};
        float mRadius = 100.0f;
    };

    cBgObjectLayerBelt();
    ~cBgObjectLayerBelt() override;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectLayerBelt(*this));
    }
    uint8_t getType() const override { return KIND_LAYER_BELT; }
    void setIndex(uint16_t index) override;
    void readJson(const picojson::object& element, const std::vector<std::string>& models,
                  const std::string& file = {}) override;
    void writeJson(std::string& out, const std::vector<std::string>& models) override;
    void draw(uint8_t layer) override;
    void enumCollisionInternal(std::vector<Vx::Vec3>& vertices, std::vector<uint32_t>* triangles,
                               std::vector<uint32_t>* edges) const override {
        (void)vertices;
        (void)triangles;
        (void)edges;
    }
    bool addCollisionShape(const cAttack& attack, EVENT_HIT_T* result) const override {
        (void)attack;
        (void)result;
        return false;
    }

    // Both buffers from the stage's entry of this index; none when it lacks one or indices.
    void rebuildBuffers();
    // The stage's entry of this index, or null.
    const cResourceBolbPoint* getBeltPoints() const;
    // What the grass programs get for this belt.
    cBgGrass::SHADER_SETUP_T getShaderSetup() const;
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getVertexBuffer() const { return mpVertexBuffer; }
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getIndexBuffer() const { return mpIndexBuffer; }

    Vx::Vec2 mLineInterval{100.0f, 40.0f};
    float mNFCurve = 1.5f;
    Vx::cRangeValue<float> mHeight{30.0f, 40.0f};
    float mAmplitude = 1.0f;
    Vx::Vec2 mSlant{30.0f, 0.0f};
    float mUvRepeat = 1.0f;
    float mWindBending = 1.0f;
    float mWindCycle = 1.0f;
    uint32_t mRandomSeed = 0;
    std::vector<KEEP_OUT_T> mKeepOut;
    Vx::cTexture* mpTexture = nullptr;

protected:
    // The settings without the circles and buffers; a fresh seed.
    cBgObjectLayerBelt(const cBgObjectLayerBelt& other);

private:
    static uint32_t clockSeed();

    std::shared_ptr<Zarnik::CImmutableBuffer> mpVertexBuffer;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpIndexBuffer;
    uint32_t mIndexCount = 0;
};
