/*
 * Times sCharacter::setupDatabase over 300 parsed character files, against hand-written code that
 * reads the same JSON documents into plain structs. Both benchmarks share one rig, built on first
 * use: it writes the files to a temporary folder, reads them synchronously into the file manager
 * and registers the sound bank, so that work stays outside the timed loops. The rig must exist
 * before setupDatabase runs, since a new sCharacter is handed neither the files nor the sound.
 * Where the baseline parses a value without storing it, it hands the result to DoNotOptimize so
 * that the work still counts.
 */
#include <benchmark/benchmark.h>
#include <picojson.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "character/CharacterFileWriter.h"
#include "character/sCharacter.h"
#include "file/cFileContents.h"
#include "file/cResourceJson.h"
#include "file/sFile.h"
#include "sound/sAudio.h"
#include "system/Hash.h"
#include "system/StringUtil.h"

namespace {

// Names are built with %03d, so up to 1000 characters their text order equals their number order.
constexpr int kCharacters = 300;
constexpr int kVoices = 10;

// 300 character files with every key filled (ten voices of one bank, three bodies each), the
// list and the character parameters, all read into the file manager before timing starts;
// the sound front end knows the bank.
struct CharacterRig {
    // The data root is set and the files are written before the first read, because write() puts
    // them under the same dataWin folder that the relative paths are resolved against.
    CharacterRig() {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/yoha-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        Vx::setDataRoot((folder / "dataWin").string());
        std::vector<std::string> paths;
        for (int i = 0; i < kCharacters; ++i) {
            const std::string name = Vx::formatString("Chr%03d", i);
            paths.push_back("Character/Enemy/" + name + ".json");
            write(paths.back(),
                  yoha::tools::writeCharacterFile(yoha::tools::makeFullCharacter(name, "Bank", kVoices)));
        }
        write(cChrDatabase::kListPath, yoha::tools::writeCharacterList(paths));
        write(sCharacter::kParamPath,
              yoha::tools::writeCharacterParam({{{{"Type", "Dead"}, {"mFadeTime", "10"}}, {}, {}},
                                                {{{"Type", "Entry"}}, {}, {}},
                                                {{{"Type", "Buff"}}, {}, {}},
                                                {{{"Type", "Debuff"}}, {}, {}}}));
        file = std::make_unique<Vx::sFile>(1);
        Vx::sFile::READ_PARAM_T sync;
        // The loop below uses each resource straight after its read call, so the read has to be
        // complete when it returns.
        sync.mSync = 1;
        for (const std::string& path : paths) {
            file->read(Vx::cPath(path), sync);
            // Documents are pushed in the order of the paths, so index 7 is Chr007; the baseline
            // relies on this when it rebuilds the names.
            documents.push_back(&file->find(path)->getResource<Vx::cResourceJson>()->getRoot());
        }
        file->read(Vx::cPath(cChrDatabase::kListPath), sync);
        file->read(Vx::cPath(sCharacter::kParamPath), sync);

        audio = std::make_unique<sAudio>();
        picojson::array entries;
        for (int n = 0; n < kVoices; ++n) {
            picojson::object entry;
            entry["mPath"] = picojson::value("Audio/Voice/Bank_v" + std::to_string(n) + ".wav");
            entry["mCategory"] = picojson::value("VOICE");
            entries.emplace_back(entry);
        }
        picojson::object db;
        db["db"] = picojson::value(entries);
        audio->getPool(0).setupDatabase(picojson::value(db), &sAudio::readLanguage);
        sAudio::LOADER_T bank;
        // The same bank name goes into makeFullCharacter above; the baseline finds a voice by the
        // hash of the bank name in the character file, so the two have to agree.
        bank.mName = "Bank";
        bank.mHash = Vx::hashString("Bank");
        bank.mCommon.mBegin = 0;
        // The ten entries have indices 0 to 9, so the end is one past the last.
        bank.mCommon.mEnd = kVoices;
        audio->getLoaders().push_back(bank);
    }
    // The sound and file managers go before the folder they were filled from. The error_code
    // overload keeps a failed removal from throwing out of the destructor, which would end the
    // process.
    ~CharacterRig() {
        audio.reset();
        file.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Takes a path relative to the data root and creates the folders in between; binary mode keeps
    // the bytes as generated.
    void write(const std::string& path, const std::string& text) const {
        const std::filesystem::path full = folder / "dataWin" / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }

    std::filesystem::path folder;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<sAudio> audio;
    // Borrowed pointers into resources held by the file manager, valid only while those stay
    // loaded.
    std::vector<const picojson::value*> documents;
};

// The benchmark library may call a benchmark function several times while it settles on an
// iteration count; the static is built on the first call and reused by the later ones and by the
// other benchmark.
CharacterRig& rig() {
    static CharacterRig instance;
    return instance;
}

void BM_CharacterDatabaseSetup(benchmark::State& state) {
    // Called for its side effect only, so that a first build of the rig falls before the timed
    // loop.
    rig();
    for (auto _ : state) {
        // A new manager in each iteration makes setupDatabase start from empty; its construction
        // and destruction are therefore timed too.
        sCharacter characters;
        characters.setupDatabase();
        benchmark::DoNotOptimize(characters.mDatabases.size());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_CharacterDatabaseSetup)->Unit(benchmark::kMillisecond);

// --- the same reads as plain code into plain structs ---------------------------------------

std::string text(const picojson::object& object, const char* key) {
    // A missing key gives an empty text, which the number helpers below turn into 0, as strtoll
    // and strtof do when they find no digits. to_str also accepts values that are not JSON
    // strings.
    const auto it = object.find(key);
    return it == object.end() ? std::string() : it->second.to_str();
}
// The key must exist and hold a non-empty array whose first element is an object: at() throws on a
// missing key, and front() on an empty array is undefined. The result refers into the document and
// copies nothing.
const picojson::object& first(const picojson::object& root, const char* key) {
    return root.at(key).get<picojson::array>().front().get<picojson::object>();
}
// Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, while "010" gives 8.
int64_t integer(const picojson::object& object, const char* key) {
    return std::strtoll(text(object, key).c_str(), nullptr, 0);
}
float number(const picojson::object& object, const char* key) {
    return std::strtof(text(object, key).c_str(), nullptr);
}
// "1,2.5" gives {1, 2.5}; the length follows the text, so callers can't assume three components.
std::vector<float> floats(const picojson::object& object, const char* key) {
    std::vector<float> out;
    for (const std::string& item : Vx::splitString(text(object, key), ','))
        out.push_back(std::strtof(item.c_str(), nullptr));
    return out;
}
template <size_t N>
int indexOf(const std::string& name, const char* const (&table)[N]) {
    // Gives the position of the first equal name, or 255 if the table has none.
    for (size_t i = 0; i < N; ++i) {
        if (name == table[i]) return static_cast<int>(i);
    }
    return 255;
}

struct PlainResource {
    std::vector<std::string> archives, paths;
    std::vector<uint32_t> animations;
    uint32_t bank = 0;
    std::vector<int> relative;
};
// In values, slots 0 to 15 follow kBodyKeys and slot 16 holds the index of the weight name.
struct PlainBody {
    std::string name;
    float rates[5] = {};
    int values[18] = {};
};
// Some members gather values from several keys: joints takes eye, mouth, look-at, idling and foot
// wear names, and lookat takes angles, table indices and heights, in the order they are read.
struct PlainRecord {
    std::string name;
    uint32_t hash = 0;
    uint32_t flags = 0;
    std::string texts[4];
    int64_t ints[5] = {};
    float reals[7] = {};
    std::vector<float> vectors[2];
    std::vector<std::string> related;
    std::vector<PlainResource> resources;
    std::vector<std::pair<std::string, uint32_t>> meshes;
    std::vector<std::string> joints;
    std::vector<float> lookat;
    std::vector<int32_t> voices[9];
    std::vector<PlainBody> bodies;
    // Maps a colour number to a set of genus bits, with 255 as the key for an element that names
    // no colour.
    std::unordered_map<int, uint32_t> genus;
};

// Starts from the parsed documents, so JSON parsing is not part of its time.
void BM_CharacterDatabaseSetup_Baseline(benchmark::State& state) {
    CharacterRig& r = rig();
    static const char* const kBodyKeys[] = {"mArmor",
                                            "ArmorResistMelee",
                                            "ArmorResistShot",
                                            "mBackDamage",
                                            "mPercentDamage",
                                            "DamageSlash",
                                            "DamageStrike",
                                            "DamageStab",
                                            "DamageMagic",
                                            "DamageNone",
                                            "DamageElementNone",
                                            "DamageElementFire",
                                            "DamageElementWater",
                                            "DamageElementPoison",
                                            "mPoisonDamage",
                                            "mDebuffLag"};
    static const char* const kVoiceKeys[] = {"Attack",  "AttackW", "AttackM", "AttackS", "Damage",
                                             "DamageW", "DamageM", "DamageS", "Dead"};
    for (auto _ : state) {
        // Sized once up front, so the references and the sorted pointers taken below stay valid
        // for the whole iteration.
        std::vector<PlainRecord> records(r.documents.size());
        for (size_t d = 0; d < r.documents.size(); ++d) {
            const picojson::object& root = r.documents[d]->get<picojson::object>();
            PlainRecord& rec = records[d];
            rec.name = Vx::formatString("Chr%03d", static_cast<int>(d));
            rec.hash = Vx::hashString(rec.name);
            const picojson::object& main = first(root, "-");
            // Each name sets the bit of its table position: the names at 0 and 2 together give 1 |
            // 4 = 5.
            for (const std::string& flag : Vx::splitString(text(main, "Flag"), ','))
                rec.flags |= 1u << indexOf(flag, cChrDatabase::kFlagNames);
            const char* const textKeys[] = {"ModelCategory", "ModelFolder", "ModelName", "Weight"};
            for (int i = 0; i < 4; ++i) rec.texts[i] = text(main, textKeys[i]);
            const char* const intKeys[] = {"mHeight", "mFieldRadius", "mMultiJump", "mHeightSit"};
            for (int i = 0; i < 4; ++i) rec.ints[i] = integer(main, intKeys[i]);
            rec.ints[4] = indexOf(rec.texts[3], cChrDatabase::kWeightNames);
            rec.vectors[0] = floats(main, "mFieldOffset");
            rec.vectors[1] = floats(main, "mStageEventOffset");
            int speed = 0;
            // The index wraps after three values, so "1 2 3" fills slots 0 to 2 and a fourth value
            // would replace the first.
            for (const std::string& value : Vx::splitString(text(main, "MoveSpeed"), ' '))
                rec.reals[speed++ % 3] = std::strtof(value.c_str(), nullptr);
            rec.reals[3] = number(main, "mAerialSpeedRate");
            rec.reals[4] = number(main, "mVoiceDecayDistance");
            for (const std::string& item : Vx::splitString(text(main, "RelatedCharacter"), ',')) {
                rec.related.push_back(item);
                for (const std::string& piece : Vx::splitString(item, '/'))
                    benchmark::DoNotOptimize(Vx::hashString(piece));
            }
            for (const picojson::value& element : root.at("Resource").get<picojson::array>()) {
                const picojson::object& object = element.get<picojson::object>();
                PlainResource resource;
                benchmark::DoNotOptimize(Vx::splitString(text(object, "Flag"), ','));
                resource.archives = Vx::splitString(text(object, "ArchivePath"), ',');
                const auto paths = object.find("Path");
                // Path is optional, unlike Resource itself, which is read with at() and has to be
                // present.
                if (paths != object.end()) {
                    for (const picojson::value& path : paths->second.get<picojson::array>()) {
                        const std::string& p = path.get<std::string>();
                        resource.paths.push_back(p);
                        // For "Walker/Walk.zkanm" the file is "Walk.zkanm" and the hash of "Walk"
                        // is stored. Cutting at the slash first keeps dots in folder names out of
                        // the extension search; a path without a slash is kept in paths but adds
                        // no animation.
                        const size_t slash = p.rfind('/');
                        if (slash == std::string::npos) continue;
                        const std::string file = p.substr(slash + 1);
                        const size_t dot = file.rfind('.');
                        // The npos test has to come first: npos + 1 wraps to 0, and the whole file
                        // name would be compared as an extension.
                        if (dot == std::string::npos ||
                            Vx::hashString(file.substr(dot + 1)) != Vx::hashString("zkanm"))
                            continue;
                        resource.animations.push_back(Vx::hashString(file.substr(0, dot)));
                    }
                }
                const std::string bank = text(object, "mLoadSound");
                if (!bank.empty()) resource.bank = Vx::hashString(bank);
                for (const std::string& item : Vx::splitString(text(object, "RelativeColor"), ','))
                    resource.relative.push_back(std::atoi(item.c_str()));
                rec.resources.push_back(std::move(resource));
            }
            const picojson::object& model = first(root, "Model");
            // The keys are mesh names and the values are lists of numbers: "0,2" gives bits 1 | 4
            // = 5. The mask with 31 keeps the shift within 32 bits, so 33 lands on bit 1.
            for (const auto& [mesh, value] : first(model, "MeshVisibleBody")) {
                uint32_t bits = 0;
                for (const std::string& item : Vx::splitString(value.to_str(), ','))
                    bits |= 1u << (std::strtoll(item.c_str(), nullptr, 0) & 31);
                rec.meshes.emplace_back(mesh, bits);
            }
            for (const picojson::value& eye : model.at("Eye").get<picojson::array>()) {
                rec.joints.push_back(text(eye.get<picojson::object>(), "mName"));
                benchmark::DoNotOptimize(floats(eye.get<picojson::object>(), "mOffset"));
            }
            const picojson::object& mouth = first(model, "Mouth");
            rec.joints.push_back(text(mouth, "mName"));
            benchmark::DoNotOptimize(floats(mouth, "mOffset"));
            const picojson::object& lookat = first(model, "Lookat");
            rec.joints.push_back(text(lookat, "mName"));
            rec.joints.push_back(text(lookat, "mEyeMaterialName"));
            rec.lookat = floats(lookat, "mOffset");
            rec.lookat.push_back(
                static_cast<float>(indexOf(text(lookat, "EyeAxis"), cChrDbModel::kEyeAxisNames)));
            rec.lookat.push_back(number(lookat, "mNeckLimitAngle"));
            for (float v : floats(lookat, "mEyeLimitUv")) rec.lookat.push_back(v);
            for (const std::string& joint : Vx::splitString(text(model, "AutoIdlingJoint"), ','))
                rec.joints.push_back(joint);
            for (const picojson::value& wear : model.at("FootWear").get<picojson::array>()) {
                const picojson::object& object = wear.get<picojson::object>();
                rec.lookat.push_back(
                    static_cast<float>(indexOf(text(object, "Material"), cChrDbModel::kFootMaterialNames)));
                rec.lookat.push_back(number(object, "mHeight"));
                for (const std::string& mesh : Vx::splitString(text(object, "MeshName"), ','))
                    rec.joints.push_back(mesh);
            }
            // Added to the weight index already in this slot, so an index of 2 and a value of 1
            // leave 3.
            rec.ints[4] += integer(model, "mFootWearBare");
            const picojson::object& voices = first(root, "Voice");
            // Voices are looked up in the bank of the first resource, so the Resource loop has to
            // run before this and must have produced at least one entry.
            const uint32_t bank = rec.resources.front().bank;
            for (int k = 0; k < 9; ++k) {
                const std::string names = text(voices, kVoiceKeys[k]);
                for (const std::string& voice : Vx::splitString(names, ','))
                    rec.voices[k].push_back(r.audio->findIdInLoader(bank, voice));
            }
            for (const picojson::value& element : root.at("Body").get<picojson::array>()) {
                const picojson::object& object = element.get<picojson::object>();
                PlainBody body;
                body.name = text(object, "mName");
                const char* const rateKeys[] = {"mHp", "mAttack", "mDefense", "mDefenseMagic", "mKohaku"};
                for (int i = 0; i < 5; ++i) body.rates[i] = number(object, rateKeys[i]);
                for (int i = 0; i < 16; ++i) body.values[i] = static_cast<int>(integer(object, kBodyKeys[i]));
                body.values[16] = indexOf(text(object, "Weight"), cChrDatabase::kWeightNames);
                rec.bodies.push_back(std::move(body));
            }
            for (const picojson::value& element : root.at("Genus").get<picojson::array>()) {
                const picojson::object& object = element.get<picojson::object>();
                const std::string color = text(object, "Color");
                const int c = color.empty() ? 255 : std::atoi(color.c_str());
                // A new colour starts at 0 and elements with the same colour merge their bits into
                // one entry.
                for (const std::string& genus : Vx::splitString(text(object, "Value"), ','))
                    rec.genus[c] |= 1u << indexOf(genus, cChrDatabase::kGenusNames);
            }
        }
        // Sorting pointers orders the records by name without moving their strings and vectors.
        std::vector<const PlainRecord*> sorted;
        for (const PlainRecord& rec : records) sorted.push_back(&rec);
        std::sort(sorted.begin(), sorted.end(),
                  [](const PlainRecord* a, const PlainRecord* b) { return a->name < b->name; });
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_CharacterDatabaseSetup_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
