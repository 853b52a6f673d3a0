#include "make-data/MakeData.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "archive/ArchivePack.h"
#include "archive/AtomicFile.h"
#include "archive/cArchiveWriter.h"
#include "collision/cCollisionGridWriter.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriter.h"
#include "font/GlyphTableFont.h"
#include "make-data/MeshShapes.h"
#include "model/cModelWriter.h"
#include "script/VxsAssembler.h"
#include "system/JsonGetters.h"
#include "table/cCsvTableWriter.h"
#include "texture/TexturePack.h"

namespace yoha::tools {
namespace {

namespace fs = std::filesystem;

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError(path.string() + ": cannot read the file");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A JSON source whose root must be an object; a parse error or another root fails with the
// file's name.
picojson::value readSourceObject(const fs::path& path) {
    const std::vector<uint8_t> text = readAll(path);
    picojson::value root;
    std::string error;
    Vx::jsonParse(root, reinterpret_cast<const char*>(text.data()),
                  reinterpret_cast<const char*>(text.data()) + text.size(), &error);
    if (!error.empty()) throw ToolError(path.string() + ": " + error);
    if (!root.is<picojson::object>()) throw ToolError(path.string() + ": the root is not an object");
    return root;
}

// A table source: {"Header": [column names], "Rows": [{column: cell}]}, where a cell is a text or
// a list of texts (the lines of a list cell); columns a row leaves out stay empty.
std::vector<uint8_t> convertTable(const fs::path& path) {
    const picojson::value root = readSourceObject(path);
    const auto fail = [&path](const std::string& why) { return ToolError(path.string() + ": " + why); };
    const picojson::value* header = Vx::jsonFind(root.get<picojson::object>(), "Header");
    const picojson::value* rows = Vx::jsonFind(root.get<picojson::object>(), "Rows");
    if (!header || !header->is<picojson::array>()) throw fail("Header is not a list of column names");
    if (!rows || !rows->is<picojson::array>()) throw fail("Rows is not a list of objects");
    std::vector<std::string> columns;
    for (const picojson::value& name : header->get<picojson::array>()) {
        if (!name.is<std::string>()) throw fail("a column name is not a text");
        columns.push_back(name.get<std::string>());
    }
    cCsvTableWriter writer(columns);
    for (const picojson::value& row : rows->get<picojson::array>()) {
        if (!row.is<picojson::object>()) throw fail("a row is not an object");
        std::map<std::string, std::string> cells;
        for (const auto& [column, cell] : row.get<picojson::object>()) {
            if (cell.is<std::string>()) {
                cells[column] = cell.get<std::string>();
                continue;
            }
            if (!cell.is<picojson::array>()) throw fail("the cell " + column + " is not a text or a list");
            std::string lines;
            for (const picojson::value& line : cell.get<picojson::array>()) {
                if (!line.is<std::string>()) throw fail("a line of " + column + " is not a text");
                if (!lines.empty()) lines += '\n';
                lines += line.get<std::string>();
            }
            cells[column] = lines;
        }
        try {
            writer.addRow(cells);
        } catch (const std::invalid_argument& e) {
            throw fail(e.what());
        }
    }
    const std::string table = writer.write();
    return std::vector<uint8_t>(table.begin(), table.end());
}

// A collision grid source: {"cell": SIZE, "plane": 0 (XY) or 1 (XZ), "models": [paths of model
// descriptions beside it in the same tree, relative to root]}: every mesh of the models becomes
// one owner of the grid.
std::vector<uint8_t> convertCollision(const fs::path& path, const fs::path& root) {
    const std::vector<uint8_t> text = readAll(path);
    picojson::value json;
    const std::string error = picojson::parse(json, std::string(text.begin(), text.end()));
    const auto fail = [&path](const std::string& why) { return ToolError(path.string() + ": " + why); };
    if (!error.empty()) throw fail(error);
    if (!json.is<picojson::object>()) throw fail("the root is not an object");
    const picojson::object& object = json.get<picojson::object>();
    const picojson::value* cell = Vx::jsonFind(object, "cell");
    const picojson::value* plane = Vx::jsonFind(object, "plane");
    const picojson::value* models = Vx::jsonFind(object, "models");
    if (!cell || !cell->is<double>() || !(cell->get<double>() > 0.0))
        throw fail("cell is not a size above 0");
    if (!plane || !plane->is<double>() || (plane->get<double>() != 0.0 && plane->get<double>() != 1.0))
        throw fail("plane is not 0 or 1");
    if (!models || !models->is<picojson::array>()) throw fail("models is not a list of paths");
    std::vector<CollisionOwnerDesc> owners;
    for (const picojson::value& model : models->get<picojson::array>()) {
        if (!model.is<std::string>()) throw fail("a model path is not a text");
        const std::vector<uint8_t> source = readAll(root / model.get<std::string>());
        try {
            for (const ShapeTriangles& mesh :
                 meshTriangles(expandMeshShapes(std::string(source.begin(), source.end())))) {
                CollisionOwnerDesc owner;
                for (const auto& p : mesh.mPositions) owner.vertices.emplace_back(p[0], p[1], p[2]);
                owner.triangles = mesh.mIndices;
                owners.push_back(std::move(owner));
            }
        } catch (const std::runtime_error& e) {
            throw fail(model.get<std::string>() + ": " + e.what());
        }
    }
    if (owners.empty()) throw fail("the models hold no triangles");
    const auto header = headerAround(owners, static_cast<float>(cell->get<double>()),
                                     static_cast<uint8_t>(plane->get<double>()));
    return writeCollisionGrid(*buildCollisionGrid(header, owners));
}

// A texture source, a small picture drawn in layers:
// {"size": [W, H], "color": [R, G, B, A], "gradient": [R, G, B, A], "disc": [R, G, B, A],
//  "discAt": [X, Y, RADIUS], "hills": [R, G, B, A]}.
// The ground is "color", or with "gradient" a vertical blend from "color" in the top row to
// "gradient" in the bottom one. The disc fills the circle inscribed in the picture, or with
// "discAt" the circle of that centre and radius in texels; "hills" lays a band of rolling hills
// over the bottom third at most, in front of the disc. A texel takes a shape's colour when its
// centre lies inside the shape. Everything but size and color is optional, so sprites, masks and
// backgrounds need no picture file.
std::vector<uint8_t> convertTexture(const fs::path& path) {
    const picojson::value root = readSourceObject(path);
    const auto fail = [&path](const std::string& why) { return ToolError(path.string() + ": " + why); };
    const picojson::object& object = root.get<picojson::object>();
    static constexpr const char* kKeys[] = {"size", "color", "gradient", "disc", "discAt", "hills"};
    for (const auto& [key, value] : object) {
        if (std::find_if(std::begin(kKeys), std::end(kKeys), [&key](const char* k) { return key == k; }) ==
            std::end(kKeys))
            throw fail("unknown key " + key);
    }
    // count numbers in 0..limit, or none when the member is absent and optional.
    const auto numbers = [&](const char* key, size_t count, double limit, bool optional) {
        std::vector<uint32_t> values;
        const picojson::value* member = Vx::jsonFind(object, key);
        if (!member && optional) return values;
        if (!member || !member->is<picojson::array>() || member->get<picojson::array>().size() != count)
            throw fail(std::string(key) + " is not a list of " + std::to_string(count) + " numbers");
        for (const picojson::value& value : member->get<picojson::array>()) {
            if (!value.is<double>() || value.get<double>() < 0.0 || value.get<double>() > limit)
                throw fail(std::string(key) + " holds a number out of 0-" + std::to_string(int(limit)));
            values.push_back(static_cast<uint32_t>(value.get<double>()));
        }
        return values;
    };
    const std::vector<uint32_t> size = numbers("size", 2, 4096.0, false);
    const std::vector<uint32_t> top = numbers("color", 4, 255.0, false);
    const std::vector<uint32_t> gradient = numbers("gradient", 4, 255.0, true);
    const std::vector<uint32_t> disc = numbers("disc", 4, 255.0, true);
    const std::vector<uint32_t> discAt = numbers("discAt", 3, 4096.0, true);
    const std::vector<uint32_t> hills = numbers("hills", 4, 255.0, true);
    if (size[0] == 0 || size[1] == 0) throw fail("size has a zero side");
    if (!discAt.empty() && disc.empty()) throw fail("discAt places no disc");
    const uint32_t width = size[0];
    const uint32_t height = size[1];
    const std::vector<uint32_t>& bottom = gradient.empty() ? top : gradient;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    const double cx = discAt.empty() ? width * 0.5 : discAt[0];
    const double cy = discAt.empty() ? height * 0.5 : discAt[1];
    const double radius = discAt.empty() ? std::min(width * 0.5, height * 0.5) : discAt[2];
    constexpr double kTau = 6.283185307179586;
    for (uint32_t x = 0; x < width; ++x) {
        // The hills' crest, as a share of the height above the bottom: two waves of different
        // lengths, so the ridge rolls without repeating across the picture (0.12-0.32).
        const double u = (x + 0.5) / width;
        const double crest =
            (0.22 + 0.06 * std::sin(kTau * 1.5 * u) + 0.04 * std::sin(kTau * 4.0 * u + 1.3)) * height;
        for (uint32_t y = 0; y < height; ++y) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            uint8_t colour[4];
            const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
            for (int c = 0; c < 4; ++c)
                colour[c] = static_cast<uint8_t>(std::lround(top[c] + (double(bottom[c]) - top[c]) * t));
            const std::vector<uint32_t>* shape = nullptr;
            if (!disc.empty() && dx * dx + dy * dy < radius * radius) shape = &disc;
            if (!hills.empty() && height - (y + 0.5) < crest) shape = &hills;
            if (shape) {
                for (int c = 0; c < 4; ++c) colour[c] = static_cast<uint8_t>((*shape)[c]);
            }
            std::copy(colour, colour + 4, &rgba[(static_cast<size_t>(y) * width + x) * 4]);
        }
    }
    return ::tools::packRgba8(rgba, width, height, false, false);
}

using Output = std::pair<std::string, std::vector<uint8_t>>;

// A HUD font source: {"scale": N} -> the font X.fnt drawn from the glyph table at that scale and
// its page X_0.zktex beside it.
std::vector<Output> convertFont(const fs::path& path, const std::string& name) {
    const picojson::value root = readSourceObject(path);
    const picojson::value* scale = Vx::jsonFind(root.get<picojson::object>(), "scale");
    if (!scale || !scale->is<double>() || scale->get<double>() < 1.0 || scale->get<double>() > 16.0 ||
        scale->get<double>() != static_cast<double>(static_cast<uint32_t>(scale->get<double>())))
        throw ToolError(path.string() + ": scale is not a whole number of 1-16");
    const std::string stem = name.substr(0, name.size() - 9);
    const size_t slash = stem.rfind('/');
    const std::string pageName = (slash == std::string::npos ? stem : stem.substr(slash + 1)) + "_0.zktex";
    const GLYPH_TABLE_FONT_T font = makeGlyphTableFont(static_cast<uint32_t>(scale->get<double>()), pageName);
    return {{stem + ".fnt", writeBmFont(font.mDesc)},
            {stem + "_0.zktex",
             ::tools::packRgba8(font.mPage.mRgba, font.mPage.mWidth, font.mPage.mHeight, false, false)}};
}

// The output name of a source file and its converted bytes; root is the folder the name is
// relative to (the archive folder or the source tree).
Output convertOne(const fs::path& path, const std::string& name, const fs::path& root) {
    if (endsWith(name, ".col.json")) return {name.substr(0, name.size() - 5), convertCollision(path, root)};
    if (endsWith(name, ".vxs.txt")) {
        const std::vector<uint8_t> text = readAll(path);
        const VxsAsmResult result =
            assembleVxs(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        if (!result.ok()) throw ToolError(path.string() + ": " + result.errorText());
        return {name.substr(0, name.size() - 4), result.mImage};
    }
    if (endsWith(name, ".eft.json")) {
        const std::vector<uint8_t> text = readAll(path);
        Vx::cEftResChain chain;
        if (!chain.readBytes(text.data(), text.size()))
            throw ToolError(path.string() + ": refused: " + chain.getLastError());
        std::vector<uint8_t> bytes;
        std::string error;
        if (!writeEftRecords(chain, bytes, &error)) throw ToolError(path.string() + ": " + error);
        return {name.substr(0, name.size() - 5), bytes};
    }
    if (endsWith(name, ".table.json")) return {name.substr(0, name.size() - 11), convertTable(path)};
    if (endsWith(name, ".zkmdl.json") || endsWith(name, ".zkanm.json")) {
        const std::vector<uint8_t> bytes = readAll(path);
        const std::string text(bytes.begin(), bytes.end());
        try {
            const bool model = endsWith(name, ".zkmdl.json");
            return {name.substr(0, name.size() - 5), model ? writeModel(modelFromJson(expandMeshShapes(text)))
                                                           : writeAnimation(animationFromJson(text))};
        } catch (const std::exception& e) {
            throw ToolError(path.string() + ": " + e.what());
        }
    }
    if (endsWith(name, ".zktex.json")) return {name.substr(0, name.size() - 5), convertTexture(path)};
    if (endsWith(name, ".zktex.png")) {
        std::vector<uint8_t> rgba;
        uint32_t width = 0;
        uint32_t height = 0;
        std::string error;
        if (!::tools::readPngRgba8(path.string(), rgba, width, height, error))
            throw ToolError(path.string() + ": " + error);
        return {name.substr(0, name.size() - 4), ::tools::packRgba8(rgba, width, height, false, false)};
    }
    return {name, readAll(path)};
}

// The files a source file becomes: one, or a font and its page.
std::vector<Output> convert(const fs::path& path, const std::string& name, const fs::path& root) {
    if (endsWith(name, ".fnt.json")) return convertFont(path, name);
    return {convertOne(path, name, root)};
}

// Regular files below folder, by path relative to it, in byte order.
std::vector<fs::path> listFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder));
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.generic_string() < b.generic_string(); });
    return files;
}

void packArchive(const fs::path& folder, const fs::path& target) {
    cArchiveWriter writer;
    for (const fs::path& relative : listFiles(folder)) {
        for (auto& [name, bytes] : convert(folder / relative, relative.generic_string(), folder)) {
            const uint32_t pass = archivePassFor(name);
            writer.add(name, std::move(bytes), pass);
        }
    }
    writeFileAtomically(target, writer.build());
}

}  // namespace

bool isMadeDataFolder(const fs::path& out) {
    if (!fs::exists(out) || fs::exists(out / kDataStampName)) return true;
    // The build packs its own "System.arc" into the folder before any data is made.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(out, error)) {
        if (entry.path().filename() != "System.arc") return false;
    }
    return !error;
}

void makeDataFolder(const fs::path& src, const fs::path& out) {
    if (!fs::is_directory(src)) throw ToolError(src.string() + ": not a folder");
    fs::create_directories(out);
    std::vector<fs::path> archives;
    std::vector<fs::path> files;
    // The archive folders first, then every file outside them.
    for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), src);
        if (it->is_directory() && endsWith(it->path().filename().string(), ".arc")) {
            archives.push_back(relative);
            it.disable_recursion_pending();
        } else if (it->is_regular_file()) {
            files.push_back(relative);
        }
    }
    std::sort(archives.begin(), archives.end());
    std::sort(files.begin(), files.end());
    for (const fs::path& archive : archives) {
        fs::create_directories((out / archive).parent_path());
        packArchive(src / archive, out / archive);
    }
    for (const fs::path& relative : files) {
        for (const auto& [name, bytes] : convert(src / relative, relative.generic_string(), src)) {
            const fs::path target = out / name;
            fs::create_directories(target.parent_path());
            writeFileAtomically(target, bytes);
        }
    }
    const std::string stamp = "made by yoha-data\n";
    writeFileAtomically(
        out / kDataStampName,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stamp.data()), stamp.size()));
}

}  // namespace yoha::tools
