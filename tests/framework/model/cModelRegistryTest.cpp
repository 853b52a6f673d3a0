// The registry remembers its recent answers per thread; each must give way as soon as the
// model or the player it names is gone or replaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "framework/model/ModelInstanceSupport.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "model/cModelRegistry.h"

namespace {

using Vx::cAnimation;
using Vx::cModel;
namespace registry = Vx::modelRegistry;

class ModelRegistryTest : public yoha::test::ModelInstanceFixture {
protected:
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
    static std::shared_ptr<cModel> make() { return makeModel(skeleton()); }
};

TEST_F(ModelRegistryTest, RememberedModelAnswersFollowAddAndRemove) {
    std::shared_ptr<cModel> model = make();
    const uint64_t h = handle(model.get());
    // Asked twice so that the second answer is the remembered one.
    EXPECT_EQ(registry::findModel(h), model.get());
    EXPECT_EQ(registry::findModel(h), model.get());
    model.reset();
    EXPECT_EQ(registry::findModel(h), nullptr);
    EXPECT_EQ(registry::findModel(h), nullptr);

    // A remembered "none" gives way to a model made at that address since.
    alignas(cModel) unsigned char storage[sizeof(cModel)];
    const uint64_t s = handle(storage);
    EXPECT_EQ(registry::findModel(s), nullptr);
    const std::vector<uint8_t> bytes = yoha::tools::writeModel(skeleton());
    auto* placed = new (storage) cModel(std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(registry::findModel(s), placed);
    placed->~cModel();
    EXPECT_EQ(registry::findModel(s), nullptr);
    EXPECT_EQ(registry::findModel(0), nullptr);
}

TEST_F(ModelRegistryTest, RememberedPlayerAnswersFollowTheModel) {
    std::shared_ptr<cModel> model = make();
    Vx::cPartsAnimation* layer = model->addPartsAnimation();
    const uint64_t main = handle(model->createAnimation());
    const uint64_t second = handle(&layer->mPlayers[1]);
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(registry::findAnimation(main), model->getAnimation());
        EXPECT_EQ(registry::findAnimation(second), &layer->mPlayers[1]);
    }

    // The model replaces its main player: the old address names nothing, the new one answers.
    cAnimation* replaced = model->createAnimation();
    ASSERT_NE(handle(replaced), main);
    EXPECT_EQ(registry::findAnimation(main), nullptr);
    EXPECT_EQ(registry::findAnimation(handle(replaced)), replaced);
    EXPECT_EQ(registry::findAnimation(handle(replaced)), replaced);

    // Gone with its model, remembered or not.
    model.reset();
    EXPECT_EQ(registry::findAnimation(handle(replaced)), nullptr);
    EXPECT_EQ(registry::findAnimation(second), nullptr);
}

}  // namespace
