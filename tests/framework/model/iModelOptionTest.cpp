/*
 * Checks how the option factory turns a JSON description into an option object. Small helpers fill
 * descriptions, optionJson turns them into the factory's input, and a stub owner supplies the
 * matrices that attachments point to. The table test covers type names, joints, offsets and
 * wrongly typed values; the second test follows the enable value, offset and rotation into the
 * created option.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/cModelOptionAudio.h"
#include "framework/file/FileTestSupport.h"
#include "framework/model/ModelOptionTestSupport.h"
#include "model/cModelOptionEffect.h"
#include "model/cModelOptionLight.h"

namespace {

using namespace yoha::test;
using yoha::tools::MDL_OPTION_T;

class ModelOptionFactoryTest : public FileFixture {};

MDL_OPTION_T typed(const std::string& type) {
    MDL_OPTION_T o;
    o.type = type;
    return o;
}

// The offset lies along x only, so its squared length is simply offsetX squared. An offset of 0 is
// how the table asks for a joint alone.
MDL_OPTION_T attached(const std::string& joint, float offsetX) {
    MDL_OPTION_T o = typed("Effect");
    o.joint = joint;
    o.offset = std::array<float, 3>{offsetX, 0.0f, 0.0f};
    return o;
}

// Puts JSON text in place of a member's value, so a row can give a member the wrong type.
MDL_OPTION_T raw(const std::string& type, const std::string& name, const std::string& json) {
    MDL_OPTION_T o = typed(type);
    o.rawValues = {{name, json}};
    return o;
}

TEST_F(ModelOptionFactoryTest, KindsAttachmentsAndBadValues) {
    constexpr int kNone = -1;
    struct Case {
        const char* what;
        MDL_OPTION_T desc;
        int type;
        bool logged;
        bool onJoint;
        bool hasOffset;
    };
    // Type names are case-sensitive, and an unknown or absent name gives no option and no type
    // error in the log. A wrongly typed value that the option does read gives no option either,
    // but is logged.
    const Case cases[] = {
        {"point light", typed("PointLight"), 0, false, false, false},
        {"effect", typed("Effect"), 1, false, false, false},
        {"audio", typed("Audio"), 2, false, false, false},
        {"other case", typed("pointlight"), kNone, false, false, false},
        {"no name", MDL_OPTION_T{}, kNone, false, false, false},
        {"joint", attached("Hand", 0.0f), 1, false, true, false},
        {"missing joint", attached("Foot", 0.0f), 1, false, false, false},
        // The offset counts from a squared length of 1e-5 on: 0.003^2 is below, 0.0032^2 not.
        {"offset below", attached("", 0.003f), 1, false, false, false},
        {"offset at", attached("", 0.0032f), 1, false, false, true},
        {"wrong-typed own value", raw("Effect", "mInterval", R"({"a":"1"})"), kNone, true, false, false},
        {"wrong-typed attachment", raw("Audio", "AttachmentOfs", "[1,2,3]"), kNone, true, false, false},
        {"wrong-typed name", raw("", "TypeName", R"(["Effect"])"), kNone, true, false, false},
        {"unread member of any type", raw("PointLight", "Comment", "{}"), 0, false, false, false},
    };
    OptionOwnerStub owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Limits the log checks to the lines of this row.
        mark();
        std::unique_ptr<Vx::iModelOption> option(
            Vx::iModelOption::create(&owner, optionJson(c.desc), 1, "Model/Table.zkmdl"));
        // Compared both ways: rows without a type error must not log one.
        EXPECT_EQ(contains(logSinceMark(), "Json type error"), c.logged) << logSinceMark();
        if (c.logged) {
            // The path handed to create has to turn up in the log, so a reader can tell which
            // model holds the bad value.
            EXPECT_TRUE(contains(logSinceMark(), "Model/Table.zkmdl"));
        }
        if (c.type == kNone) {
            EXPECT_EQ(option, nullptr);
            continue;
        }
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->getType(), c.type);
        EXPECT_EQ(option->mpOwner, &owner);
        // Addresses are compared: the attachment refers to the owner's matrices themselves, not to
        // copies.
        EXPECT_EQ(option->mAttachment.getTargetMatrix(), &owner.mMatrix);
        // An unknown joint such as Foot still yields an option, just without a joint matrix.
        EXPECT_EQ(option->mAttachment.getJointMatrix(), c.onJoint ? owner.jointMatrix() : nullptr);
        EXPECT_EQ(option->mAttachment.hasOffset(), c.hasOffset);
    }
}

TEST_F(ModelOptionFactoryTest, EnableDefaultOffsetAndTurnAreTaken) {
    OptionOwnerStub owner;
    MDL_OPTION_T desc = attached("Hand", 2.0f);
    desc.rotation = std::array<float, 3>{10.0f, 20.0f, 30.0f};
    // The 0 is the enable value, checked below.
    std::unique_ptr<Vx::iModelOption> option(Vx::iModelOption::create(&owner, optionJson(desc), 0));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->mbEnable, 0);
    // Joint at (0, 10, 0) in the owner's frame at (100, 0, 0), two units along x.
    const Vx::Vec3 p = option->mAttachment.getPosition();
    EXPECT_FLOAT_EQ(p.x, 102.0f);
    EXPECT_FLOAT_EQ(p.y, 10.0f);
    EXPECT_FLOAT_EQ(option->mAttachment.mRotation.z, 30.0f);
}

}  // namespace
