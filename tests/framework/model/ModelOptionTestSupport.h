#pragma once
// A stand-in option owner (a matrix, one joint "Hand" and a light group) and option JSON
// parsed from the model builder's option writer, for the model option tests.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <picojson.h>

#include "device/Model.h"
#include "graphics/sLight.h"
#include "math/Matrix.h"
#include "model/ModelOptionWriter.h"
#include "model/iModelOption.h"
#include "system/JsonGetters.h"

namespace yoha::test {

inline Vx::Matrix translation(float x, float y, float z) {
    Vx::Matrix m;
    m.r3 = Vx::Vec4(x, y, z, 1.0f);
    return m;
}

class OptionOwnerStub : public Vx::iModelOptionOwner {
public:
    OptionOwnerStub() { setJoint(translation(0.0f, 10.0f, 0.0f)); }

    const Vx::Matrix* getMatrix() const override { return &mMatrix; }
    Zarnik::JOINT_INSTANCE_T* findJoint(std::string_view name) const override {
        return name == "Hand" ? &mJoint : nullptr;
    }
    Vx::cLightGroup* getLightGroup() const override { return mpGroup; }

    void setJoint(const Vx::Matrix& m) { std::memcpy(&mJoint.world, &m, sizeof(m)); }
    const Vx::Matrix* jointMatrix() const { return reinterpret_cast<const Vx::Matrix*>(&mJoint.world); }

    Vx::Matrix mMatrix = translation(100.0f, 0.0f, 0.0f);
    mutable Zarnik::JOINT_INSTANCE_T mJoint;
    Vx::cLightGroup* mpGroup = nullptr;
};

// The first option object of the writer's file for these options.
inline picojson::object optionJson(const tools::MDL_OPTION_T& option) {
    const std::string text = tools::writeModelOptions({option});
    picojson::value root;
    std::string error;
    Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return root.get("Options").get<picojson::array>().at(0).get<picojson::object>();
}

template <class T>
std::unique_ptr<T> makeOption(Vx::iModelOptionOwner& owner, const tools::MDL_OPTION_T& desc,
                              uint8_t enable = 1) {
    Vx::iModelOption* option = Vx::iModelOption::create(&owner, optionJson(desc), enable, "Model/Test.zkmdl");
    EXPECT_NE(dynamic_cast<T*>(option), nullptr);
    return std::unique_ptr<T>(dynamic_cast<T*>(option));
}

}  // namespace yoha::test
