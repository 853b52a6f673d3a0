// yoha-data make: every kind of source converted by the project's writers, archives packed,
// the same tree giving the same bytes, and folders it did not make left alone.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "collision/cResourceCollisionGrid.h"
#include "device/Model.h"
#include "effect/cEftResChain.h"
#include "font/GlyphTableFont.h"
#include "make-data/MakeData.h"
#include "make-data/MeshShapes.h"
#include "model/SeedSelectionPreset.h"
#include "script/VxsAssembler.h"
#include "support/TempDir.h"
#include "table/cCsvTableWriter.h"
#include "texture/TexturePack.h"
#include "tools/archive/ArchiveParse.h"
#include "YohaTestPaths.h"

namespace {

namespace fs = std::filesystem;
using yoha::test::TempDir;

constexpr const char* kScript = ".script 1 0 4\n    0.4 \"hi\"\n    0.0\n";
constexpr const char* kEffect =
    R"({"Group":[{"mScale":"1"}],"Effects":[{"mEftKind":"SHINE","mLife":"-1"}],"Textures":[]})";

std::string asText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class YohaDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir.write("src/Script/Hello.vxs.txt", kScript);
        mDir.write("src/Effect/Glow.eft.json", kEffect);
        mDir.write("src/Param/Plain.json", "{\"a\":1}\n");
        mDir.write("src/Pack.arc/Script/Inner.vxs.txt", kScript);
        mDir.write("src/Pack.arc/Text/Note.txt", "note");
        // A 2 x 1 picture: red, then half-transparent blue.
        fs::create_directories(mDir / "src/Texture");
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        image.width = 2;
        image.height = 1;
        image.format = PNG_FORMAT_RGBA;
        const uint8_t rgba[8] = {255, 0, 0, 255, 0, 0, 255, 128};
        ASSERT_NE(png_image_write_to_file(&image, (mDir / "src/Texture/Tile.zktex.png").c_str(), 0, rgba, 0,
                                          nullptr),
                  0);
    }
    int make(const std::string& out) {
        const std::string command = std::string("'") + YOHA_DATA_PATH + "' make '" + (mDir / "src").string() +
                                    "' '" + (mDir / out).string() + "' 2>'" + (mDir / "err.txt").string() +
                                    "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::map<std::string, std::string> files(const std::string& out) const {
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(mDir / out)) {
            if (entry.is_regular_file())
                all[fs::relative(entry.path(), mDir / out).generic_string()] = TempDir::read(entry.path());
        }
        return all;
    }
    TempDir mDir;
};

TEST_F(YohaDataTest, EveryKindConvertsAndArchivesArePacked) {
    ASSERT_EQ(make("out"), 0) << TempDir::read(mDir / "err.txt");
    const auto out = files("out");
    const std::vector<uint8_t> script = yoha::tools::assembleVxs(kScript).mImage;
    EXPECT_EQ(out.at("Script/Hello.vxs"), asText(script));
    EXPECT_EQ(out.at("Param/Plain.json"), "{\"a\":1}\n");
    EXPECT_EQ(out.count("Script/Hello.vxs.txt"), 0u);

    Vx::cEftResChain chain;
    const std::string eft = out.at("Effect/Glow.eft");
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(eft.data()), eft.size()))
        << chain.getLastError();
    EXPECT_EQ(chain.getRecords().size(), 1u);
    EXPECT_NE(eft.front(), '{');  // the record form, not the JSON text

    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 128};
    EXPECT_EQ(out.at("Texture/Tile.zktex"), asText(tools::packRgba8(pixels, 2, 1, false, false)));

    const yoha::test::ParsedArchive archive =
        yoha::test::parseArchive(out.at("Pack.arc"), yoha::tools::kArchiveScrambleByte);
    ASSERT_TRUE(archive.error.empty()) << archive.error;
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ(archive.entries[0].name, "Script/Inner.vxs");
    EXPECT_EQ(archive.entries[0].bytes, asText(script));
    EXPECT_EQ(archive.entries[1].name, "Text/Note.txt");
    EXPECT_EQ(out.count("Pack.arc/Text/Note.txt"), 0u);
    EXPECT_EQ(out.count(yoha::tools::kDataStampName), 1u);
}

TEST_F(YohaDataTest, TheSameTreeGivesTheSameBytesAndOnlyMadeFoldersAreRemade) {
    ASSERT_EQ(make("one"), 0) << TempDir::read(mDir / "err.txt");
    ASSERT_EQ(make("two"), 0) << TempDir::read(mDir / "err.txt");
    EXPECT_EQ(files("one"), files("two"));
    // Made again over itself: the same.
    ASSERT_EQ(make("one"), 0);
    EXPECT_EQ(files("one"), files("two"));

    mDir.write("theirs/Data.bin", "x");
    EXPECT_EQ(make("theirs"), 1);
    EXPECT_NE(TempDir::read(mDir / "err.txt").find("was not made by yoha-data"), std::string::npos);
    EXPECT_EQ(files("theirs").size(), 1u);
}

// A table source becomes the table the project's table writer makes of the same rows.
TEST_F(YohaDataTest, ATableSourceIsWrittenByTheTableWriter) {
    mDir.write("src/Param/Game/Places.csvwl.table.json",
               R"({"Header":["Code","Floors","Note"],"Rows":[)"
               R"({"Code":"Home","Floors":["One","Two"]},{"Note":"a,b","Code":"Far"}]})");
    ASSERT_EQ(make("out"), 0) << TempDir::read(mDir / "err.txt");
    const auto out = files("out");
    yoha::tools::cCsvTableWriter expected({"Code", "Floors", "Note"});
    expected.addRow({{"Code", "Home"}, {"Floors", yoha::tools::cCsvTableWriter::list({"One", "Two"})}});
    expected.addRow({{"Code", "Far"}, {"Note", "a,b"}});
    EXPECT_EQ(out.at("Param/Game/Places.csvwl"), expected.write());
    EXPECT_EQ(out.count("Param/Game/Places.csvwl.table.json"), 0u);

    // Shapes it cannot write fail naming the file.
    int run = 0;
    for (const char* broken :
         {R"({"Header":["Code"],"Rows":[{"Other":"x"}]})", R"({"Header":"Code","Rows":[]})",
          R"({"Header":["Code"],"Rows":[{"Code":1}]})", R"([1])"}) {
        mDir.write("src/Param/Game/Places.csvwl.table.json", broken);
        EXPECT_EQ(make("bad" + std::to_string(++run)), 1) << broken;
        EXPECT_NE(TempDir::read(mDir / "err.txt").find("Places.csvwl.table.json"), std::string::npos)
            << broken;
    }
}

TEST_F(YohaDataTest, ABrokenSourceFailsNamingTheFile) {
    mDir.write("src/Script/Bad.vxs.txt", ".script 1 0 4\n    nonsense here\n");
    EXPECT_EQ(make("out"), 1);
    EXPECT_NE(TempDir::read(mDir / "err.txt").find("Bad.vxs.txt"), std::string::npos)
        << TempDir::read(mDir / "err.txt");
    const std::string usage = std::string("'") + YOHA_DATA_PATH + "' 2>/dev/null";
    const int status = std::system(usage.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// A model description with shapes becomes a model the program reads, and a grid source over it
// a collision grid whose rays meet the shapes where the description put them: the grid's flat
// rectangle at its height, the box's top, and sloped ground between its heights.
TEST_F(YohaDataTest, ShapesBecomeAModelAndACollisionGridOverIt) {
    mDir.write("src/Stage.arc/Model/Ground.zkmdl.json",
               R"({"joints":[{"name":"Root"}],"materials":[{"name":"Mat","shader":"Constant"}],"meshes":[)"
               R"({"name":"Ground","grid":{"cells":[8,8],"size":[800,800],"waves":[[40,100,0,0]],)"
               R"("flat":[[-100,-100,100,100,12]]}},)"
               R"({"name":"Box","boxes":[{"min":[200,0,200],"max":[260,70,260],"color":[255,0,0]}]}]})");
    mDir.write("src/Stage.arc/Param/Field.col.json",
               R"({"cell":100,"plane":1,"models":["Model/Ground.zkmdl.json"]})");
    ASSERT_EQ(make("out"), 0) << TempDir::read(mDir / "err.txt");
    const auto out = files("out");
    const yoha::test::ParsedArchive archive =
        yoha::test::parseArchive(out.at("Stage.arc"), yoha::tools::kArchiveScrambleByte);
    ASSERT_TRUE(archive.error.empty()) << archive.error;
    std::map<std::string, std::string> members;
    for (const auto& entry : archive.entries) members[entry.name] = entry.bytes;
    ASSERT_EQ(members.count("Model/Ground.zkmdl"), 1u);
    ASSERT_EQ(members.count("Param/Field.col"), 1u);

    const std::string& model = members["Model/Ground.zkmdl"];
    const Zarnik::CModelData data(reinterpret_cast<const uint8_t*>(model.data()), model.size());
    ASSERT_EQ(data.getMeshCount(), 2u);

    const std::string& bytes = members["Param/Field.col"];
    const Vx::cResourceCollisionGrid grid(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                          "Field.col");
    ASSERT_TRUE(grid.getReadError().empty()) << grid.getReadError();
    const auto down = [&grid](float x, float z) {
        Vx::cResourceCollisionGrid::RAY_QUERY_T query;
        query.mRay.mOrigin = Vx::Vec3(x, 500.0f, z);
        query.mRay.mDirection = Vx::Vec3(0.0f, -1.0f, 0.0f);
        query.mLength = 1000.0f;
        return grid.raycast(query);
    };
    const auto flat = down(10.0f, -20.0f);
    ASSERT_NE(flat.mDistance, Vx::cResourceCollisionGrid::kNoHit);
    EXPECT_NEAR(flat.mPosition.y, 12.0f, 1e-3f);
    EXPECT_NEAR(flat.mNormal.y, 1.0f, 1e-3f) << "the ground faces up";
    const auto box = down(230.0f, 230.0f);
    ASSERT_NE(box.mDistance, Vx::cResourceCollisionGrid::kNoHit);
    EXPECT_NEAR(box.mPosition.y, 70.0f, 1e-3f);
    const auto wave = down(-300.0f, 300.0f);
    ASSERT_NE(wave.mDistance, Vx::cResourceCollisionGrid::kNoHit);
    EXPECT_GE(wave.mPosition.y, -40.0f);
    EXPECT_LE(wave.mPosition.y, 40.0f);

    // Shapes that cannot be made fail naming the file.
    int run = 0;
    for (const char* broken : {R"({"meshes":[{"grid":{"cells":[0,4],"size":[1,1]}}]})",
                               R"({"meshes":[{"boxes":[{"min":[0,0],"max":[1,1,1]}]}]})",
                               R"({"meshes":[{"grid":{"cells":[300,300],"size":[1,1]}}]})"}) {
        mDir.write("src/Stage.arc/Model/Ground.zkmdl.json", broken);
        EXPECT_EQ(make("bad" + std::to_string(++run)), 1) << broken;
        EXPECT_NE(TempDir::read(mDir / "err.txt").find("Ground.zkmdl.json"), std::string::npos) << broken;
    }
}

// A texture source of one colour, or of a disc inscribed in the picture on a ground colour.
TEST_F(YohaDataTest, ATextureSourceIsAColourOrADiscOnAGround) {
    mDir.write("src/Texture/Dot.zktex.json", R"({"size":[4,4],"color":[0,0,0,0],"disc":[255,128,64,255]})");
    mDir.write("src/Texture/Flat.zktex.json", R"({"size":[2,1],"color":[10,20,30,40]})");
    ASSERT_EQ(make("out"), 0) << TempDir::read(mDir / "err.txt");
    const auto out = files("out");
    EXPECT_EQ(out.count("Texture/Dot.zktex.json"), 0u);
    // The circle of radius 2 round the middle takes every texel centre but the corners'.
    std::vector<uint8_t> dot;
    for (const char* row : {".##.", "####", "####", ".##."}) {
        for (const char* c = row; *c; ++c) {
            const bool in = *c == '#';
            for (uint8_t v :
                 {uint8_t(in ? 255 : 0), uint8_t(in ? 128 : 0), uint8_t(in ? 64 : 0), uint8_t(in ? 255 : 0)})
                dot.push_back(v);
        }
    }
    EXPECT_EQ(out.at("Texture/Dot.zktex"), asText(tools::packRgba8(dot, 4, 4, false, false)));
    EXPECT_EQ(out.at("Texture/Flat.zktex"),
              asText(tools::packRgba8({10, 20, 30, 40, 10, 20, 30, 40}, 2, 1, false, false)));

    // Shapes it cannot make fail naming the file, and the member at fault.
    int run = 0;
    const std::pair<const char*, const char*> broken[] = {
        {R"({"color":[0,0,0,0]})", "size"},
        {R"({"size":[0,4],"color":[0,0,0,0]})", "zero side"},
        {R"({"size":[2,2],"color":[0,0,0]})", "color"},
        {R"({"size":[2,2],"color":[0,0,0,300]})", "color"},
        {R"({"size":[2,2],"color":[0,0,0,0],"disc":"white"})", "disc"},
        {R"({"size":[9000,2],"color":[0,0,0,0]})", "size"},
        {R"({"size":[2,2],"color":[0,0,0,0],"gradient":[0,0,0]})", "gradient"},
        {R"({"size":[2,2],"color":[0,0,0,0],"hills":[0,0,0,256]})", "hills"},
        {R"({"size":[2,2],"color":[0,0,0,0],"disc":[1,1,1,1],"discAt":[1,1]})", "discAt"},
        {R"({"size":[2,2],"color":[0,0,0,0],"discAt":[1,1,1]})", "discAt places no disc"},
        {R"({"size":[2,2],"color":[0,0,0,0],"colour":[1,1,1,1]})", "unknown key colour"},
        {R"([1])", "root"}};
    for (const auto& [source, why] : broken) {
        mDir.write("src/Texture/Flat.zktex.json", source);
        EXPECT_EQ(make("bad" + std::to_string(++run)), 1) << source;
        const std::string error = TempDir::read(mDir / "err.txt");
        EXPECT_NE(error.find("Flat.zktex.json"), std::string::npos) << source;
        EXPECT_NE(error.find(why), std::string::npos) << source << ": " << error;
    }
}

// A background: a sky blending from the top colour to the gradient's, a placed sun, and rolling
// hills along the bottom in front of it.
TEST_F(YohaDataTest, ATextureSourceDrawsASkyASunAndHills) {
    constexpr uint32_t kW = 40;
    constexpr uint32_t kH = 21;
    mDir.write("src/Texture/Sky.zktex.json",
               R"({"size":[40,21],"color":[0,100,200,255],"gradient":[200,200,0,255],)"
               R"("disc":[255,255,255,255],"discAt":[30,13,3],"hills":[0,255,0,255]})");
    ASSERT_EQ(make("out"), 0) << TempDir::read(mDir / "err.txt");
    const std::string bytes = files("out").at("Texture/Sky.zktex");
    // The texels are the image's last bytes; packing them again must give the same image.
    ASSERT_GE(bytes.size(), kW * kH * 4);
    const std::vector<uint8_t> texels(bytes.end() - kW * kH * 4, bytes.end());
    ASSERT_EQ(bytes, asText(tools::packRgba8(texels, kW, kH, false, false)));
    const auto at = [&texels](uint32_t x, uint32_t y) {
        const uint8_t* p = &texels[(y * kW + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    const std::vector<int> green = {0, 255, 0, 255};
    const std::vector<int> white = {255, 255, 255, 255};

    // Row y of the sky is the blend at y / 20: the top and a middle row, in every column.
    for (uint32_t x = 0; x < kW; ++x) {
        EXPECT_EQ(at(x, 0), (std::vector<int>{0, 100, 200, 255})) << x;
        EXPECT_EQ(at(x, 5), (std::vector<int>{50, 125, 150, 255})) << x;
    }
    // Each column: sky from the top down to one crest, hills from there to the bottom, and the
    // crest within the bottom third, not level across the picture.
    std::set<uint32_t> crests;
    for (uint32_t x = 0; x < kW; ++x) {
        uint32_t crest = kH;
        while (crest > 0 && at(x, crest - 1) == green) --crest;
        for (uint32_t y = 0; y < crest; ++y) EXPECT_NE(at(x, y), green) << x << "," << y;
        EXPECT_GE(crest, kH - 7) << x;
        EXPECT_LE(crest, kH - 2) << x;
        crests.insert(crest);
    }
    EXPECT_GE(crests.size(), 3u) << "the hills do not roll";
    // The sun: texels within its radius, none past it, and the hills in front of its lower
    // part (the crest near x = 30 lies across the disc).
    EXPECT_EQ(at(30, 12), white);
    EXPECT_EQ(at(29, 11), white);
    EXPECT_NE(at(26, 12), white);
    EXPECT_NE(at(30, 9), white);
    EXPECT_EQ(at(30, 15), green);
    size_t sun = 0;
    for (size_t i = 0; i < texels.size(); i += 4) sun += texels[i] == 255 && texels[i + 1] == 255;
    EXPECT_GT(sun, 6u);
    EXPECT_LT(sun, 30u) << "the sun is larger than its circle";
}

// A font source becomes the glyph-table font at its scale and its page beside it, named in the
// font; a scale the drawer cannot take fails naming the file.
TEST_F(YohaDataTest, AFontSourceBecomesTheFontAndItsPage) {
    mDir.write("src/Fonts.arc/Font/Big.fnt.json", R"({"scale": 3})");
    ASSERT_EQ(make("out"), 0) << TempDir::read(mDir / "err.txt");
    const auto font = yoha::tools::makeGlyphTableFont(3, "Big_0.zktex");
    const yoha::test::ParsedArchive archive =
        yoha::test::parseArchive(files("out").at("Fonts.arc"), yoha::tools::kArchiveScrambleByte);
    ASSERT_TRUE(archive.error.empty()) << archive.error;
    std::map<std::string, std::string> members;
    for (const auto& entry : archive.entries) members[entry.name] = entry.bytes;
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members.at("Font/Big.fnt"), asText(yoha::tools::writeBmFont(font.mDesc)));
    EXPECT_EQ(members.at("Font/Big_0.zktex"), asText(tools::packRgba8(font.mPage.mRgba, font.mPage.mWidth,
                                                                      font.mPage.mHeight, false, false)));

    int run = 0;
    for (const char* broken :
         {R"({"scale": 0})", R"({"scale": 17})", R"({"scale": 1.5})", R"({"size": 2})"}) {
        mDir.write("src/Fonts.arc/Font/Big.fnt.json", broken);
        EXPECT_EQ(make("bad" + std::to_string(++run)), 1) << broken;
        EXPECT_NE(TempDir::read(mDir / "err.txt").find("Big.fnt.json"), std::string::npos) << broken;
    }
}

#if defined(YOHA_SAMPLE_DATA)
// The sample village carries the seed-selection scene's models and textures under the paths the
// scene reads, listed for the stage to load; its models are the tools' presets that the scene's
// tests draw (the same meshes, extents and bounding spheres).
TEST_F(YohaDataTest, TheSampleVillageHoldsTheSeedSelectionScene) {
    const std::string command = std::string("'") + YOHA_DATA_PATH + "' make '" + YOHA_SAMPLE_DATA + "' '" +
                                (mDir / "sample").string() + "' 2>'" + (mDir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TempDir::read(mDir / "err.txt");
    const yoha::test::ParsedArchive archive = yoha::test::parseArchive(
        TempDir::read(mDir / "sample/Bg_Village.arc"), yoha::tools::kArchiveScrambleByte);
    ASSERT_TRUE(archive.error.empty()) << archive.error;
    std::map<std::string, std::string> members;
    for (const auto& entry : archive.entries) members[entry.name] = entry.bytes;
    const std::string list = TempDir::read(mDir / "sample/Param/Bg/Village/ResourceList.json");

    for (const auto& [path, preset] : yoha::tools::seedSelectionModelFiles()) {
        SCOPED_TRACE(path);
        ASSERT_EQ(members.count(path), 1u);
        EXPECT_NE(list.find("\"" + path + "\""), std::string::npos) << "the stage loads it";
        const std::string& bytes = members[path];
        const Zarnik::CModelData made(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const Zarnik::CModelData wanted(preset.data(), preset.size());
        ASSERT_EQ(made.getMeshCount(), wanted.getMeshCount());
        ASSERT_EQ(made.getMeshNameCount(), wanted.getMeshNameCount());
        for (uint32_t i = 0; i < wanted.getMeshNameCount(); ++i)
            EXPECT_EQ(made.getMeshName(i), wanted.getMeshName(i));
        ASSERT_TRUE(wanted.hasBounds());
        ASSERT_TRUE(made.hasBounds());
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(made.getBoundsMin()[k], wanted.getBoundsMin()[k]) << k;
            EXPECT_FLOAT_EQ(made.getBoundsMax()[k], wanted.getBoundsMax()[k]) << k;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(made.getBoundingSphere()[k], wanted.getBoundingSphere()[k]);
    }
    for (const char* name : {"Tanemomi", "Water_EnvSphere", "Water_Mask"}) {
        const std::string path =
            std::string("Model/Bg/Mura/Naya/WorkTaneSenbetsu/General/") + name + ".zktex";
        EXPECT_EQ(members.count(path), 1u) << path;
        EXPECT_NE(list.find("\"" + path + "\""), std::string::npos) << path;
    }
}
#endif

// Every face of a box points away from it and is wound the same way round its normal.
TEST(MeshShapesTest, BoxFacesPointOutwardAndAreWoundAlike) {
    const std::string expanded = yoha::tools::expandMeshShapes(
        R"({"meshes":[{"name":"B","boxes":[{"min":[-1,-2,-3],"max":[1,2,3]}]}]})");
    const auto meshes = yoha::tools::meshTriangles(expanded);
    ASSERT_EQ(meshes.size(), 1u);
    const auto& mesh = meshes[0];
    ASSERT_EQ(mesh.mPositions.size(), 24u);
    ASSERT_EQ(mesh.mIndices.size(), 36u);
    for (size_t t = 0; t < mesh.mIndices.size(); t += 3) {
        const auto& a = mesh.mPositions[mesh.mIndices[t]];
        const auto& b = mesh.mPositions[mesh.mIndices[t + 1]];
        const auto& c = mesh.mPositions[mesh.mIndices[t + 2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float centre[3] = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3,
                                 (a[2] + b[2] + c[2]) / 3};
        EXPECT_GT(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0.0f) << "triangle " << t / 3;
    }
}

}  // namespace
