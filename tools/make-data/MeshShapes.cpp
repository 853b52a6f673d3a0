/*
 * Turns the "grid" and "boxes" shapes of a mesh description into plain vertex and index lists, and
 * reads such lists back as float triangles. expandMeshShapes parses the JSON, lets addGrid and
 * then addBox append to one MeshOut per mesh, and swaps the shape members for the finished lists,
 * with the sun's shading baked into the vertex colours. meshTriangles expands nothing itself, so a
 * description with shapes has to pass through expandMeshShapes first, as the collision conversion
 * does. Malformed members end in a std::runtime_error, to which the converters add the file's
 * path.
 */
#include "make-data/MeshShapes.h"

#include <picojson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace yoha::tools {
namespace {

using Object = picojson::object;
using Array = picojson::array;
using Vec3 = std::array<double, 3>;

// The sun the colours are shaded by: high, from the front left.
constexpr Vec3 kSun{-0.35, 0.85, 0.4};
constexpr uint32_t kFormat = 6;
// Counted per mesh, over its grid and all its boxes together; the highest index is then 65535.
constexpr size_t kMaxVertices = 65536;

// The collision conversion catches std::runtime_error, so another exception type would lose the
// model's path there.
[[noreturn]] void bad(const std::string& what) {
    throw std::runtime_error("bad shape member \"" + what + "\"");
}

double number(const picojson::value& v, const std::string& what) {
    if (!v.is<double>()) bad(what);
    return v.get<double>();
}

const Array& list(const picojson::value& v, const std::string& what) {
    if (!v.is<Array>()) bad(what);
    return v.get<Array>();
}

// An empty fallback marks the member as required. A member that is present must hold exactly count
// numbers; their range is left to the caller.
std::vector<double> numbers(const Object& o, const char* name, size_t count, std::vector<double> fallback) {
    const auto it = o.find(name);
    if (it == o.end()) {
        if (fallback.empty()) bad(name);
        return fallback;
    }
    const Array& a = list(it->second, name);
    if (a.size() != count) bad(name);
    std::vector<double> out;
    for (const picojson::value& v : a) out.push_back(number(v, name));
    return out;
}

Vec3 normalize(Vec3 v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A vector without length has no direction; straight up stands in for it and avoids dividing
    // by zero.
    if (length <= 0.0) return {0.0, 1.0, 0.0};
    return {v[0] / length, v[1] / length, v[2] / length};
}

// Half-Lambert from the sun, kept off black so shadowed faces still show their colour.
double shade(const Vec3& normal) {
    // kSun is not of unit length, so it is scaled here. With a unit normal the result runs from
    // 0.35 facing away to 1.0 facing the sun; straight up gives d = 0.848, half = 0.924 and a
    // shade of about 0.905.
    const Vec3 sun = normalize(kSun);
    const double d = normal[0] * sun[0] + normal[1] * sun[1] + normal[2] * sun[2];
    const double half = d * 0.5 + 0.5;
    return 0.35 + 0.65 * half * half;
}

// Collects one mesh as JSON arrays. Shapes append to it in turn, so each must offset its indices
// by the vertex count it found on entry.
struct MeshOut {
    Array vertices;
    Array indices;

    // Writes ten numbers: position, normal, shaded colour and an alpha of 255 that the shade
    // leaves alone. The normal must already have unit length, because shade() relies on it.
    void vertex(const Vec3& p, const Vec3& n, const std::array<double, 3>& color) {
        if (vertices.size() >= kMaxVertices) throw std::runtime_error("a shape mesh passes 65536 vertices");
        const double s = shade(n);
        Array v;
        for (double x : p) v.emplace_back(x);
        for (double x : n) v.emplace_back(x);
        for (double c : color) v.emplace_back(std::round(std::clamp(c * s, 0.0, 255.0)));
        v.emplace_back(255.0);
        vertices.emplace_back(v);
    }
    void index(size_t i) { indices.emplace_back(static_cast<double>(i)); }
};

// Appends 24 vertices and 36 indices: faces share no corners, since each corner carries its own
// face's normal and shade. min has to lie at or below max on every axis for the faces to wind
// outwards.
void addBox(const Object& box, MeshOut& out) {
    const std::vector<double> lo = numbers(box, "min", 3, {});
    const std::vector<double> hi = numbers(box, "max", 3, {});
    const std::vector<double> c = numbers(box, "color", 3, {200, 200, 200});
    const std::array<double, 3> color{c[0], c[1], c[2]};
    // Each face: its normal and four corners counter-clockwise seen from outside.
    struct Face {
        Vec3 normal;
        std::array<std::array<int, 3>, 4> corners;  // 0 = min, 1 = max per axis
    };
    static const Face kFaces[6] = {
        {{1, 0, 0}, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}}},
        {{-1, 0, 0}, {{{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}}}},
        {{0, 1, 0}, {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}}},
        {{0, -1, 0}, {{{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}}}},
        {{0, 0, 1}, {{{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}}},
        {{0, 0, -1}, {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}},
    };
    for (const Face& face : kFaces) {
        const size_t first = out.vertices.size();
        for (const auto& corner : face.corners) {
            out.vertex({corner[0] ? hi[0] : lo[0], corner[1] ? hi[1] : lo[1], corner[2] ? hi[2] : lo[2]},
                       face.normal, color);
        }
        // Splits the face along the diagonal from corner 0 to corner 2; both triangles keep the
        // winding of the corner list.
        for (size_t i : {0, 1, 2, 0, 2, 3}) out.index(first + i);
    }
}

// Samples a height field at (nx + 1) * (nz + 1) points centred on origin. All heights are computed
// before the first vertex goes out, because normals need the neighbours and colours need the full
// height range.
void addGrid(const Object& grid, MeshOut& out) {
    const std::vector<double> cells = numbers(grid, "cells", 2, {});
    const std::vector<double> size = numbers(grid, "size", 2, {});
    const std::vector<double> origin = numbers(grid, "origin", 2, {0, 0});
    const std::vector<double> low = numbers(grid, "low", 3, {90, 140, 60});
    const std::vector<double> high = numbers(grid, "high", 3, {170, 190, 110});
    const int nx = static_cast<int>(cells[0]);
    const int nz = static_cast<int>(cells[1]);
    // Fractions of a cell were cut off above. 255 by 255 cells just fit, with 256 * 256 = 65536
    // vertices.
    if (nx < 1 || nz < 1 || static_cast<size_t>(nx + 1) * static_cast<size_t>(nz + 1) > kMaxVertices)
        bad("cells");
    std::vector<std::array<double, 4>> waves;
    if (const auto it = grid.find("waves"); it != grid.end()) {
        for (const picojson::value& w : list(it->second, "waves")) {
            const Array& a = list(w, "waves");
            if (a.size() != 4) bad("waves");
            waves.push_back(
                {number(a[0], "waves"), number(a[1], "waves"), number(a[2], "waves"), number(a[3], "waves")});
        }
    }
    // Each entry is least x, least z, greatest x, greatest z and the height to hold there.
    std::vector<std::array<double, 5>> flats;
    if (const auto it = grid.find("flat"); it != grid.end()) {
        for (const picojson::value& f : list(it->second, "flat")) {
            const Array& a = list(f, "flat");
            if (a.size() != 5) bad("flat");
            flats.push_back({number(a[0], "flat"), number(a[1], "flat"), number(a[2], "flat"),
                             number(a[3], "flat"), number(a[4], "flat")});
        }
    }
    // A flat area replaces the waves, borders included, and the first match in list order wins.
    // Outside them the waves add up.
    const auto height = [&](double x, double z) {
        for (const auto& f : flats) {
            if (x >= f[0] && x <= f[2] && z >= f[1] && z <= f[3]) return f[4];
        }
        double h = 0.0;
        for (const auto& w : waves) {
            // w[1] and w[2] divide the coordinate, so a full wave is 2 pi times as long; 0 makes
            // the height constant along that axis. The wave {2, 10, 0, 0} reaches its peak of 2 at
            // x = 15.7.
            const double sx = w[1] != 0.0 ? std::sin(x / w[1] + w[3]) : 1.0;
            const double cz = w[2] != 0.0 ? std::cos(z / w[2] + w[3]) : 1.0;
            h += w[0] * sx * cz;
        }
        return h;
    };
    const double x0 = origin[0] - size[0] * 0.5;
    const double z0 = origin[1] - size[1] * 0.5;
    const double dx = size[0] / nx;
    const double dz = size[1] / nz;
    std::vector<double> heights;
    double hMin = 1e300, hMax = -1e300;
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const double h = height(x0 + i * dx, z0 + j * dz);
            heights.push_back(h);
            hMin = std::min(hMin, h);
            hMax = std::max(hMax, h);
        }
    }
    // Heights lie row by row along x. Clamping lets border vertices ask for a neighbour beyond the
    // edge and get the border height.
    const auto at = [&](int i, int j) {
        return heights[static_cast<size_t>(std::clamp(j, 0, nz)) * (nx + 1) + std::clamp(i, 0, nx)];
    };
    const size_t first = out.vertices.size();
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const double h = at(i, j);
            // The normal leans against the slope: where the ground climbs 1 per unit of x, the
            // vector before scaling is (-1, 1, 0).
            const Vec3 normal = normalize(
                {(at(i - 1, j) - at(i + 1, j)) / (2 * dx), 1.0, (at(i, j - 1) - at(i, j + 1)) / (2 * dz)});
            // A level grid has no height range to divide by and takes the middle colour, by
            // default (130, 165, 85).
            const double t = hMax > hMin ? (h - hMin) / (hMax - hMin) : 0.5;
            // A little checker so the ground shows its motion under a moving camera.
            const double check = ((i + j) & 1) ? 1.0 : 0.93;
            out.vertex({x0 + i * dx, h, z0 + j * dz}, normal,
                       {(low[0] + (high[0] - low[0]) * t) * check, (low[1] + (high[1] - low[1]) * t) * check,
                        (low[2] + (high[2] - low[2]) * t) * check});
        }
    }
    // With nx = 2 and first = 0, the first cell has a = 0, b = 1, c = 3, d = 4 and gives the
    // triangles 0, 3, 1 and 1, 3, 4.
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            const size_t a = first + static_cast<size_t>(j) * (nx + 1) + i;
            const size_t b = a + 1;
            const size_t c = a + (nx + 1);
            const size_t d = c + 1;
            // Facing up.
            for (size_t k : {a, c, b, b, c, d}) out.index(k);
        }
    }
}

}  // namespace

std::string expandMeshShapes(const std::string& description) {
    picojson::value root;
    const std::string error = picojson::parse(root, description);
    if (!error.empty()) throw std::runtime_error("description is not JSON: " + error);
    if (!root.is<Object>()) bad("(root)");
    auto meshes = root.get<Object>().find("meshes");
    // Without meshes the text goes back untouched; otherwise it is serialized anew, even if no
    // mesh held a shape.
    if (meshes == root.get<Object>().end()) return description;
    if (!meshes->second.is<Array>()) bad("meshes");
    for (picojson::value& mesh : meshes->second.get<Array>()) {
        if (!mesh.is<Object>()) bad("meshes");
        Object& o = mesh.get<Object>();
        const auto grid = o.find("grid");
        const auto boxes = o.find("boxes");
        if (grid == o.end() && boxes == o.end()) continue;
        MeshOut out;
        if (grid != o.end()) {
            if (!grid->second.is<Object>()) bad("grid");
            // addGrid reads from the member itself, so the erase has to come after it.
            addGrid(grid->second.get<Object>(), out);
            o.erase(grid);
        }
        if (const auto b = o.find("boxes"); b != o.end()) {
            for (const picojson::value& box : list(b->second, "boxes")) {
                if (!box.is<Object>()) bad("boxes");
                addBox(box.get<Object>(), out);
            }
            o.erase(b);
        }
        // Overwrites lists the mesh already had; its other members stay. The format goes with the
        // number order in MeshOut::vertex, so change the two together.
        o["format"] = picojson::value(static_cast<double>(kFormat));
        o["vertices"] = picojson::value(out.vertices);
        o["indices"] = picojson::value(out.indices);
    }
    return root.serialize();
}

// Returns one entry per mesh that has both lists, in file order; other meshes are skipped, so
// positions in the result may differ from those in the description.
std::vector<ShapeTriangles> meshTriangles(const std::string& expandedDescription) {
    picojson::value root;
    const std::string error = picojson::parse(root, expandedDescription);
    if (!error.empty()) throw std::runtime_error("description is not JSON: " + error);
    if (!root.is<Object>()) bad("(root)");
    std::vector<ShapeTriangles> out;
    const auto meshes = root.get<Object>().find("meshes");
    if (meshes == root.get<Object>().end()) return out;
    for (const picojson::value& mesh : list(meshes->second, "meshes")) {
        if (!mesh.is<Object>()) bad("meshes");
        const Object& o = mesh.get<Object>();
        const auto vertices = o.find("vertices");
        const auto indices = o.find("indices");
        if (vertices == o.end() || indices == o.end()) continue;
        ShapeTriangles triangles;
        for (const picojson::value& v : list(vertices->second, "vertices")) {
            // Only the leading position is used, so vertices may carry any further members.
            const Array& numbers = list(v, "vertices");
            if (numbers.size() < 3) bad("vertices");
            triangles.mPositions.push_back({static_cast<float>(number(numbers[0], "vertices")),
                                            static_cast<float>(number(numbers[1], "vertices")),
                                            static_cast<float>(number(numbers[2], "vertices"))});
        }
        for (const picojson::value& i : list(indices->second, "indices")) {
            const double index = number(i, "indices");
            // Checked before the cast, so a negative number never reaches the unsigned type.
            // Vertices must be read first for the upper bound to be known.
            if (index < 0 || index >= static_cast<double>(triangles.mPositions.size())) bad("indices");
            triangles.mIndices.push_back(static_cast<uint32_t>(index));
        }
        if (triangles.mIndices.size() % 3 != 0) bad("indices");
        out.push_back(std::move(triangles));
    }
    return out;
}

}  // namespace yoha::tools
