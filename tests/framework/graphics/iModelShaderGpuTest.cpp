/*
 * Checks against a live GL context how model shader images are found and replaced, which texture
 * stands in for a missing one, and when a scoped buffer map sends its data. Shader images may lie
 * in the own folder, searched first, or in the data folder, whose files are read through the file
 * system before they are looked up. Test images differ in their number of pixel variants, so
 * counting variants tells which image was loaded.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../device/GpuFixture.h"
#include "device/Buffer.h"
#include "device/FileTexture.h"
#include "device/Model.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "file/sFile.h"
#include "graphics/ShaderFile.h"
#include "graphics/cMSDepth.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/iModelShader.h"
#include "graphics/sGraphics.h"
#include "graphics/sShadow.h"
#include "model/cModel.h"
#include "shader/ShaderPack.h"
#include "support/ModelFixtures.h"
#include "support/TempDir.h"
#include "system/sLogger.h"

namespace {

using yoha::test::TempDir;
using namespace yoha::tools;

const char* const kVertex =
    "#version 450 core\nout gl_PerVertex { vec4 gl_Position; };\nvoid main() { gl_Position = vec4(0.0); }\n";
const char* const kPixel =
    "#version 450 core\nlayout(location = 0) out vec4 o;\nvoid main() { o = vec4(1.0); }\n";

// An image of n pixel variants, so images of the two folders tell themselves apart.
std::string image(size_t variants) {
    const std::vector<uint8_t> bytes =
        tools::packShaderImage(kVertex, "", std::vector<std::string>(variants, kPixel));
    return std::string(bytes.begin(), bytes.end());
}

// The same image with its vertex program replaced by compiled bytes from elsewhere.
std::string bytecodeImage() {
    // The image starts with the 64-bit offset of its vertex part, and that part starts with the
    // offset of its program, counted from the part itself. If they were 64 and 32, the tag would
    // go to byte 96. Only four bytes change, so the size and all offsets stay valid and the image
    // fails at its program, not at its layout.
    std::string bytes = image(1);
    uint64_t vertexPart = 0;
    std::memcpy(&vertexPart, bytes.data(), sizeof(vertexPart));
    uint64_t programOffset = 0;
    std::memcpy(&programOffset, bytes.data() + vertexPart, sizeof(programOffset));
    std::memcpy(bytes.data() + vertexPart + programOffset, "DXBC", 4);
    return bytes;
}

// A null shader counts as 0, which lets the case tables use 0 for a load that gave no program.
uint64_t variantCount(const Zarnik::CShader* shader) {
    return shader ? shader->getPixelShader()->getData()->getCount() : 0;
}

class ModelShaderFileGpu : public yoha::test::GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        Vx::setDataRoot("dataWin");
        std::filesystem::create_directories(mDir / "dataWin");
        mLogger = std::make_unique<Vx::sLogger>("T");
        mFile = std::make_unique<Vx::sFile>(1);
        // The own folder is shared by every test program: names carry the process id.
        mOwnPrefix = "Shader/Test" + std::to_string(getpid()) + "/";
    }
    void TearDown() override {
        // The own folder lies outside the temporary directory, so what the test wrote there has to
        // be removed by hand.
        std::filesystem::remove_all(Vx::ShaderFile::getOwnFolder() + "/" + mOwnPrefix);
        mFile.reset();
        mLogger.reset();
        GpuFixture::TearDown();
    }

    void writeOwn(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = Vx::ShaderFile::getOwnFolder() + "/" + mOwnPrefix + name;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a shader is loaded from it. Truncating lets a test overwrite an image under the
        // same name.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A data-folder file, read and complete.
    void loadData(const std::string& name, const std::string& bytes) {
        mDir.write("dataWin/" + mOwnPrefix + name, bytes);
        Vx::sFile::READ_PARAM_T param;
        param.mSync = 1;
        // A fatal assertion leaves only this helper; the calling test carries on.
        ASSERT_GE(mFile->read(mOwnPrefix + name, param), 0);
        mFile->waitIdle();
    }
    std::string log() const { return TempDir::read(mDir / "T.log"); }

    TempDir mDir{true};
    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sFile> mFile;
    std::string mOwnPrefix;
};

TEST_F(ModelShaderFileGpu, ImagesAreLookedUpInTheOwnFolderFirstThenTheDataFolder) {
    using Vx::ShaderFile;
    writeOwn("Both.zkshd", image(3));
    loadData("Both.zkshd", image(1));
    loadData("DataOnly.zkshd", image(2));
    loadData("Bytecode.zkshd", bytecodeImage());
    struct Case {
        const char* name;
        ShaderFile::SOURCE source;
        uint64_t variants;  // 0: no program
        const char* logLine;
    };
    // Both.zkshd has three variants in the own folder and one in the data folder, so a count of 3
    // proves the order of search. The source says where an image was found, not whether it was
    // usable: the bytecode image reports the data folder and gives no program.
    const Case cases[] = {
        {"Both.zkshd", ShaderFile::SOURCE_OWN_FOLDER, 3, nullptr},
        {"DataOnly.zkshd", ShaderFile::SOURCE_DATA_FOLDER, 2, nullptr},
        {"Bytecode.zkshd", ShaderFile::SOURCE_DATA_FOLDER, 0,
         "Shader image refused: %s (ID3D11Device::CreateVertexShader is failed.)"},
        {"Nowhere.zkshd", ShaderFile::SOURCE_NONE, 0, "Shader image not found: %s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = mOwnPrefix + c.name;
        ShaderFile::SOURCE from = ShaderFile::SOURCE_NONE;
        const auto program = ShaderFile::load(path, nullptr, &from);
        EXPECT_EQ(from, c.source);
        EXPECT_EQ(variantCount(program.get()), c.variants);
        if (c.logLine) {
            char line[256];
            // The expected log line is itself the format string, with the prefixed path filled in
            // for %s.
            std::snprintf(line, sizeof(line), c.logLine, path.c_str());
            EXPECT_NE(log().find(line), std::string::npos) << log();
        }
    }
}

TEST_F(ModelShaderFileGpu, FileShadersLoadAtConstructionAndLoadReplacesTheProgram) {
    writeOwn("Model.zkshd", image(2));
    Vx::iModelShader shader(mOwnPrefix + "Model.zkshd");
    EXPECT_EQ(shader.mPath, mOwnPrefix + "Model.zkshd");
    EXPECT_EQ(shader.mKind, 1);
    EXPECT_EQ(shader.mFlags, 0u);
    ASSERT_TRUE(shader.isReady());
    const Zarnik::CShader* first = shader.getProgram().get();
    EXPECT_EQ(variantCount(first), 2u);

    writeOwn("Model.zkshd", image(6));
    shader.load();
    EXPECT_NE(shader.getProgram().get(), first);
    // Going from 2 variants to 6 shows that load() read the file again and did not keep the
    // earlier image.
    EXPECT_EQ(variantCount(shader.getProgram().get()), 6u);

    // Found nowhere: one warning, no program, and the draw skips it.
    const std::string missing = mOwnPrefix + "Missing.zkshd";
    Vx::iModelShader nowhere(missing);
    EXPECT_FALSE(nowhere.isReady());
    EXPECT_EQ(nowhere.getProgram(), nullptr);
    // Taken after isReady() and getProgram(), so the search for a second warning also shows that
    // asking for the program does not log again.
    const std::string text = log();
    const std::string line = "Shader image not found: " + missing;
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << text;
    // Built-in shaders have no file and are always ready.
    EXPECT_TRUE(Vx::iModelShader().isReady());
}

class DefaultTextureGpu : public yoha::test::GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        mGraphics = std::make_unique<Vx::sGraphics>(64, 64);
    }
    // The graphics object is made after the base has set up and released before the base is torn
    // down, so its textures never outlive the GL context.
    void TearDown() override {
        mGraphics.reset();
        GpuFixture::TearDown();
    }
    std::unique_ptr<Vx::sGraphics> mGraphics;
};

TEST_F(DefaultTextureGpu, KindsPickTheirBuiltinTextureAndOverridesWin) {
    struct Case {
        uint8_t kind;
        uint32_t builtin;
    };
    // Kinds 3, 6 and 7 have a built-in texture of their own; the others, including 0 and the
    // out-of-range 255, fall back to number 0.
    const Case cases[] = {{1, 0}, {2, 0}, {3, 3}, {4, 0}, {6, 5}, {7, 6}, {0, 0}, {255, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(mGraphics->getDefaultTexture(c.kind), mGraphics->getBuiltinTexture(c.builtin).get());
    }
    // The common set-up's environment cube and toon ramp, and an override of the white texture.
    const Zarnik::CViewBase* cube = mGraphics->getBuiltinTexture(8).get();
    const Zarnik::CViewBase* ramp = mGraphics->getBuiltinTexture(7).get();
    const Zarnik::CViewBase* white = mGraphics->getBuiltinTexture(1).get();
    // Overrides are keyed by built-in number, not by kind: kind 6 uses built-in 5, so override 5
    // answers for it. Override 0 therefore covers every kind that falls back to 0, while kind 3
    // keeps its own texture, as number 3 is not overridden.
    mGraphics->setTextureOverride(5, cube);
    mGraphics->setTextureOverride(6, ramp);
    mGraphics->setTextureOverride(0, white);
    // Runs parallel to the cases above, one expected texture for each row.
    const Zarnik::CViewBase* overridden[] = {
        white, white, mGraphics->getBuiltinTexture(3).get(), white, cube, ramp, white, white};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(static_cast<int>(cases[i].kind));
        EXPECT_EQ(mGraphics->getDefaultTexture(cases[i].kind), overridden[i]);
    }
}

TEST_F(DefaultTextureGpu, DepthShaderAlphaTestsWithTheKindOneTextureWithoutADiffuseTexture) {
    Vx::sShadow shadow;
    // Differs from built-in 0, so finding it bound proves that the shader went through the
    // override and did not use a fixed default.
    const Zarnik::CViewBase* marker = mGraphics->getBuiltinTexture(2).get();
    mGraphics->setTextureOverride(0, marker);
    const uint8_t white[4] = {255, 255, 255, 255};
    MDL_DESC_T d = yoha::test::meshModel({yoha::test::rectangle("M", -1, 1, 1, -1, white, true)});
    d.materials[0].blend = 1;
    const std::vector<uint8_t> bytes = writeModel(d);
    auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
    Vx::cModel model(data, nullptr);
    Vx::cModel::DRAW_CONTEXT_T context;
    context.mpModel = &model;
    context.mpMaterial = &model.mMaterials[0];
    context.mpMesh = &model.mMeshDraws[0];
    Vx::cMSDepth depth;
    // Clears unit 0 so that a texture left over from earlier work cannot satisfy the check.
    glBindTextureUnit(0, 0);
    depth.apply(model.getMaterial(0), model.getJoint(0), model.getMesh(0), &context);
    GLint bound = 0;
    // The 2D binding query answers for the active unit, so unit 0 has to be selected first.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), marker->getShaderTexture());
}

TEST_F(DefaultTextureGpu, ScopedMapBindsItsBufferAtItsSlotAndSendsTheContentsWhenItEnds) {
    struct LAYOUT_T {
        float mValues[8];
    };
    auto buffer = Zarnik::createConstantBuffer(sizeof(LAYOUT_T));
    auto other = Zarnik::createConstantBuffer(sizeof(LAYOUT_T));
    // Another buffer occupies slot 3 beforehand, so the check inside the scope shows that the map
    // really rebinds the slot.
    other->bind(3);
    const auto boundAt = [](GLuint slot) {
        GLint name = 0;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, slot, &name);
        return static_cast<GLuint>(name);
    };
    // Reads through whatever buffer the slot holds, so one call tests both the binding and the
    // contents.
    const auto readBound = [&](GLuint slot) {
        LAYOUT_T out{};
        glGetNamedBufferSubData(boundAt(slot), 0, sizeof(out), &out);
        return out;
    };
    {
        Vx::cScopedMapCB<LAYOUT_T> map(*buffer, 3);
        EXPECT_EQ(boundAt(3), buffer->getBuffer());
        // The added 0.5 keeps every value away from 0, including the first, so written data cannot
        // be mistaken for the buffer's zero contents before the upload.
        for (int i = 0; i < 8; ++i) map->mValues[i] = static_cast<float>(i) + 0.5f;
        // Nothing reaches the GPU before the scope ends.
        EXPECT_EQ(readBound(3).mValues[7], 0.0f);
    }
    const LAYOUT_T sent = readBound(3);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sent.mValues[i], static_cast<float>(i) + 0.5f) << i;
}

}  // namespace
