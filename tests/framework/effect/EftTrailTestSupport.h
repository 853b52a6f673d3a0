#pragma once
// What the bolt, spiral and spark tests share: a loaded effect of one element of a kind, spawned
// through the manager, and a seeded random pool so that draws repeat from run to run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/EFT_PARAM_T.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/tEftBase.h"
#include "effect/tEftEmitBase.h"
#include "math/cAttachment.h"
#include "system/cRandomPool.h"

namespace yoha::test {

template <class Record, class Element>
struct TrailKindEffect {
    explicit TrailKindEffect(uint8_t kind) {
        chain.setHeader();
        Vx::EftParamPtr made = Vx::createEftParam(kind);
        record = static_cast<Record*>(made.get());
        chain.addRecord(std::move(made));
    }
    Element* spawn(Vx::sEffect& effect, const Vx::cAttachmentRot& at = Vx::cAttachmentRot()) {
        group = effect.spawn(&chain, at);
        return group ? dynamic_cast<Element*>(group->getElements().at(0)) : nullptr;
    }
    Vx::cEftResChain chain;
    Record* record = nullptr;
    Vx::cEftGroup* group = nullptr;
};

class TrailKindFixture : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        mRandom = std::make_unique<Vx::cRandomPool>(1, 20261215);
    }
    void TearDown() override {
        EffectFixture::TearDown();
        mRandom.reset();
    }
    std::unique_ptr<Vx::cRandomPool> mRandom;
};

template <class Prim, class Element>
std::vector<Prim*> livePrims(const Element& element) {
    std::vector<Prim*> out;
    for (Vx::cEftPrimBase* prim : element.getLivePrims()) out.push_back(static_cast<Prim*>(prim));
    return out;
}

// Where a field lies in its record (the kind records derive from the common head).
template <class Record, class Field>
size_t offsetIn(const Record& record, const Field& field) {
    return static_cast<size_t>(reinterpret_cast<const char*>(&field) -
                               reinterpret_cast<const char*>(&record));
}

inline ::testing::AssertionResult vecNear(const Vx::Vec3& a, const Vx::Vec3& b, float tolerance = 1e-3f) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

}  // namespace yoha::test
