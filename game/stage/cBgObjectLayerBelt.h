#pragma once
#include <memory>
#include <vector>

#include "stage/cBgObjectBox.h"

// A belt of grass-like cards (type 6). It keeps the box's bounds, hit tests and event box but
// has no collision of its own. So far the kind; its cards and keys come with the belts.
class cBgObjectLayerBelt : public cBgObjectBox {
public:
    cBgObjectLayerBelt() { mKind = KIND_LAYER_BELT; }
    ~cBgObjectLayerBelt() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectLayerBelt(*this));
    }
    uint8_t getType() const override { return KIND_LAYER_BELT; }
    void draw(uint8_t layer) override { (void)layer; }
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

protected:
    cBgObjectLayerBelt(const cBgObjectLayerBelt& other) = default;
};
