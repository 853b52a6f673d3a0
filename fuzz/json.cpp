// JSON resources, the typed getters and the readers of the scene's parameter blocks (shadow
// settings, lights): the document as the JSON callback parses it, every
// typed getter on every key of every object it holds (the root, and the objects inside the
// arrays that data files list their rows in), and the same bytes as a data file held by the
// JSON utility, whose array lookups raise the library's type error by design. The root object
// is also read as a food buff against the sample item tables, and the buff written back, and
// as the save's food block, written back and applied; the file as a stage definition's
// water block, the festival's lantern block, the test stage's sea block and the shikon colour
// table; and as the cut-scene list and a cut-scene's definition.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

#include <picojson.h>

#include "event/sCinema.h"
#include "farming/tTanemomiSenbetsu.h"
#include "file/cJsonUtil.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "file/cResourceJson.h"
#include "file/sFile.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cToneMap.h"
#include "graphics/sLight.h"
#include "graphics/sShadow.h"
#include "items/cSpecDb.h"
#include "particle/cWaterMaterial.h"
#include "particle/tWaterBump.h"
#include "stage/cBgShikonManager.h"
#include "stage/tBgHomeOutMatsuri.h"
#include "stage/tSea.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
#include "system/JsonGetters.h"
#include "table/cCsvTableWriter.h"
#include "village/cBackupSpecFood.h"
#include "village/cDinner.h"
#include "village/cFoodBuff.h"

namespace {

constexpr const char* kPath = "Param/Fuzz.json";

void readKey(const picojson::object& object, const char* key) {
    int8_t s8 = 0;
    int16_t s16 = 0;
    int32_t s32 = 0;
    uint32_t u32 = 0;
    bool flag = false;
    float f = 0.0f;
    double d = 0.0;
    std::string text;
    Vx::jsonGetS8(s8, object, key);
    Vx::jsonGetS16(s16, object, key);
    Vx::jsonGetS32(s32, object, key);
    Vx::jsonGetU32(u32, object, key);
    Vx::jsonGetBool(flag, object, key);
    Vx::jsonGetFloat(f, object, key);
    Vx::jsonGetDouble(d, object, key);
    Vx::jsonGetString(text, object, key);

    Vx::Vec2 v2{};
    Vx::Vec3 v3{};
    Vx::Vec4 v4{};
    Vx::ColorF colour{};
    Vx::jsonGetVec2(v2, object, key);
    Vx::jsonGetVec3(v3, object, key);
    Vx::jsonGetVec4(v4, object, key);
    Vx::jsonGetVec4(colour, object, key);

    int16_t range[2] = {};
    uint8_t bytes[2] = {};
    float floats[2] = {};
    uint32_t words[2] = {};
    Vx::jsonGetRangeInt(range, object, key);
    Vx::jsonGetBytePair(bytes, object, key);
    Vx::jsonGetFloat2(floats, object, key);
    Vx::jsonGetU32Pair(words, object, key);

    Vx::EASING_DESC_S16_T easeS16{};
    Vx::EASING_DESC_T ease{};
    Vx::EASING_DESC_VEC3_T easeVec3{};
    Vx::EASING_DESC_SPREAD_T spread{};
    Vx::jsonGetEasingDescS16(easeS16, object, key);
    Vx::jsonGetEasingDesc(ease, object, key);
    Vx::jsonGetEasingDescVec3(easeVec3, object, key);
    Vx::jsonGetEasingDescSpread(spread, object, key);

    Vx::cRangeValue<uint16_t> rangeU16{0, 0};
    Vx::cRangeValue<float> rangeFloat{0.0f, 0.0f};
    Vx::cRangeValue<Vx::Vec3> rangeVec3{Vx::Vec3{}, Vx::Vec3{}};
    Vx::jsonGetRangeU16(rangeU16, object, key);
    Vx::jsonGetRangeFloat(rangeFloat, object, key);
    Vx::jsonGetRangeVec3(rangeVec3, object, key);
}

// The post filters' blocks ("ToneMap", "Bloom", "DepthOfField"), written back and read again:
// what a filter writes must read back to the same values.
void readFilterBlocks(const picojson::object& object) {
    Vx::cToneMap tone;
    Vx::cDepthOfField dof;
    Vx::iFilter* filters[] = {&tone, &tone.getBloom(), &dof};
    std::string text = "{\n";
    for (Vx::iFilter* filter : filters) {
        filter->readJson(object);
        filter->writeJson(text, 1);
    }
    text += "\t\"_e\":0\n}";
    picojson::value written;
    std::string error;
    Vx::jsonParse(written, text.data(), text.data() + text.size(), &error);
    if (!error.empty() || !written.is<picojson::object>()) __builtin_trap();
    Vx::cToneMap backTone;
    Vx::cDepthOfField backDof;
    backTone.readJson(written.get<picojson::object>());
    backTone.getBloom().readJson(written.get<picojson::object>());
    backDof.readJson(written.get<picojson::object>());
    std::string again = "{\n";
    backTone.writeJson(again, 1);
    backTone.getBloom().writeJson(again, 1);
    backDof.writeJson(again, 1);
    again += "\t\"_e\":0\n}";
    if (again != text) __builtin_trap();
}

// The water material's block under both names its owners use, written back and read again:
// after one round trip the written text no longer changes.
void readWaterMaterial(const picojson::object& object) {
    for (const char* member : {"Material", "WaterMaterial"}) {
        cWaterMaterial material;
        material.readJson(object, member, kPath);
        std::string texts[3];
        for (std::string& text : texts) {
            text = "{\n";
            material.writeJson(text, member, 1);
            text += "\t\"_e\":0\n}";
            picojson::value written;
            std::string error;
            Vx::jsonParse(written, text.data(), text.data() + text.size(), &error);
            if (!error.empty() || !written.is<picojson::object>()) __builtin_trap();
            material = cWaterMaterial();
            material.readJson(written.get<picojson::object>(), member, kPath);
        }
        if (texts[1] != texts[2]) __builtin_trap();
    }
}

// The readers of the scene's parameter blocks: the shadow settings and every light kind.
void readSceneBlocks(const picojson::object& object) {
    Vx::sShadow shadow;
    shadow.readJson(object);
    Vx::cAmbientLight ambient;
    Vx::cHemisphereLight hemisphere;
    Vx::cRimLight rim;
    Vx::cCameraLight camera;
    Vx::cDirectionalLight directional;
    Vx::cPointLight point;
    for (Vx::iLight* light :
         std::initializer_list<Vx::iLight*>{&ambient, &hemisphere, &rim, &camera, &directional, &point}) {
        light->readJson(object);
    }
    readFilterBlocks(object);
}

void readObject(const picojson::object& object, int depth) {
    readSceneBlocks(object);
    Vx::cRangeValue<Vx::Vec2> eyes{Vx::Vec2{}, Vx::Vec2{}};
    Vx::cRangeValue<Vx::ColorF> colours{Vx::ColorF{}, Vx::ColorF{}};
    Vx::jsonGetRangeVec2EyeLimit(eyes, object);
    Vx::jsonGetRangeColorF(colours, object);
    for (const auto& [key, value] : object) {
        readKey(object, key.c_str());
        Vx::jsonFind(object, key.c_str());
        if (depth > 0 && value.is<picojson::array>()) {
            for (const picojson::value& element : Vx::jsonGetArray(value)) {
                if (element.is<picojson::object>()) readObject(element.get<picojson::object>(), depth - 1);
            }
        }
    }
    readKey(object, "");
}

// A game state whose databases know the sample tables' codes, for the food buff's sources
// and enchants.
struct BuffHarness {
    BuffHarness() {
        mSpec = std::make_unique<sSpec>();
        const auto texts = yoha::tools::writeSampleItemTables(2);
        const Vx::cResourceCsv* tables[cSpecDb::kCategoryCount] = {};
        for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
            const std::string& text = texts.at(cSpecDb::kTablePaths[category]);
            mTables[category] = std::make_unique<Vx::cResourceCsv>(
                text.data(), static_cast<uint32_t>(text.size()), Vx::cPath(cSpecDb::kTablePaths[category]));
            tables[category] = mTables[category].get();
        }
        mSpec->getDb()->setup(tables);
    }
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<Vx::cResourceCsv> mTables[cSpecDb::kCategoryCount];
};

// Kept for the whole run (a global, so the leak checker sees it held).
BuffHarness* gBuffHarness = nullptr;

void readFoodBuff(const picojson::object& object) {
    if (!gBuffHarness) gBuffHarness = new BuffHarness;
    cFoodBuff buff;
    buff.readJson(object);
    std::string text;
    buff.writeJson(text, 1);
    cFoodBuff back;
    picojson::value written;
    std::string error;
    // What the buff writes reads back, parsed as the save reader parses.
    text = "{" + text + "}";
    Vx::jsonParse(written, text.data(), text.data() + text.size(), &error);
    if (error.empty() && written.is<picojson::object>()) back.readJson(written.get<picojson::object>());
}

// The root object as the save's "SpecFood" block: read, written back and applied to the
// harness's food state (whose granary is empty, so every use is dropped).
void readFoodBlock(const picojson::object& object) {
    if (!gBuffHarness) gBuffHarness = new BuffHarness;
    cBackupSpecFood block;
    block.readJson(object);
    std::string text;
    block.writeJson(text, 1);
    block.apply();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    static Vx::sFile* file = new Vx::sFile(1);

    const Vx::cResourceJson json(nullptr, reinterpret_cast<const char*>(data), size);
    if (json.getRoot().is<picojson::object>()) {
        readObject(json.getRoot().get<picojson::object>(), 2);
        readWaterMaterial(json.getRoot().get<picojson::object>());
        readFoodBuff(json.getRoot().get<picojson::object>());
        readFoodBlock(json.getRoot().get<picojson::object>());
    }
    // The dinner table's placement file takes any document; it logs what has the wrong shape.
    nDinner::readDinnerData(json.getRoot(), nDinner::kDataPath);
    nDinner::resetDinnerData();

    yoha::fuzz::writeDataFile(kPath, data, size);
    {
        const Vx::cJsonUtil util(kPath);
        if (const Vx::cResourceJson* held = util.getJson()) {
            if (held->getRoot().is<picojson::object>()) {
                for (const auto& [key, value] : held->getRoot().get<picojson::object>()) {
                    try {
                        util.getObject(key.c_str());
                    } catch (const std::runtime_error&) {
                        // A member that is not an array: the documented type error.
                    }
                }
            }
        }
        try {
            util.getObject("-");
        } catch (const std::runtime_error&) {
        }
    }
    // The same file as a stage definition: the seed tub's water looks and bottom colour, and
    // the bump water's settings block.
    {
        tTanemomiSenbetsu tub(Vx::Matrix::identity);
        tub.readDefine(kPath);
        tWaterBump water(nullptr);
        water.readJsonFile(kPath, "Water");
    }
    // The festival's lantern block of the same document, and the bytes as the shikon colour
    // table; both shared tables go back to their defaults afterwards.
    tBgHomeOutMatsuri::readLanternBlock(json.getRoot(), kPath);
    tBgHomeOutMatsuri::getLanternMotion() = {};
    // The sea's settings as the test stage's load takes them: the first object of "Sea".
    if (json.getRoot().is<picojson::object>()) {
        if (const picojson::value* block = Vx::jsonFind(json.getRoot().get<picojson::object>(), "Sea")) {
            if (const picojson::object* first = Vx::jsonFirstObject(*block, kPath, "Sea")) {
                tSea sea(nullptr);
                sea.readJson(*first);
                float constants[tSea::kConstantBytes / sizeof(float)] = {};
                sea.fillConstants(constants);
            }
        }
    }
    yoha::fuzz::writeDataFile(cBgShikonManager::kTablePath, data, size);
    cBgShikonManager::setupStaticData();
    cBgShikonManager::resetStaticData();
    // The same bytes as the cut-scene list and as one cut-scene's definition.
    {
        yoha::fuzz::writeDataFile(sCinema::kDatabasePath, data, size);
        yoha::fuzz::writeDataFile("Param/Cinema/Fuzz/Define.json", data, size);
        const cCinemaDatabase database("Fuzz");
        sCinema cinema;
        cinema.setup();
    }
    // The utility released its reference; nothing of the file stays registered.
    (void)file;
    return 0;
}
