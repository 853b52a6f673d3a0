// A synthetic rolling terrain shared by the collision benchmarks: 224 x 224 quads of 50 units
// (100,352 triangles) split into four owners, so each owner's counts fit their 16-bit fields,
// and downward rays leaning up to 0.6 over it.
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "collision/cResourceCollisionGrid.h"

namespace yoha::bench {

struct BenchTerrain {
    using Grid = Vx::cResourceCollisionGrid;
    static constexpr int kQuads = 224;
    static constexpr float kQuadSize = 50.0f;
    static constexpr int kStrips = 4;
    static constexpr float kSpan = kQuads * kQuadSize;

    static float heightAt(float x, float z) {
        return 40.0f * std::sin(x / 310.0f) * std::cos(z / 420.0f) + 8.0f * std::sin((x + z) / 90.0f);
    }

    static Grid::HEADER_T header() { return Grid::HEADER_T::compute({0, 0, 0}, {kSpan, 0, kSpan}, true); }

    // A grid holding the terrain; with triangles, also its vertices three by three.
    static std::unique_ptr<Grid> makeGrid(std::vector<Vx::Vec3>* triangles = nullptr) {
        auto grid = std::make_unique<Grid>(header());
        const int rowsPerStrip = kQuads / kStrips;
        const int columns = kQuads + 1;
        for (int strip = 0; strip < kStrips; ++strip) {
            std::vector<Vx::Vec3> vertices;
            std::vector<uint32_t> indices;
            std::vector<uint32_t> edges;
            for (int row = 0; row <= rowsPerStrip; ++row) {
                for (int column = 0; column < columns; ++column) {
                    const float x = column * kQuadSize;
                    const float z = (strip * rowsPerStrip + row) * kQuadSize;
                    vertices.emplace_back(x, heightAt(x, z), z);
                }
            }
            for (int row = 0; row < rowsPerStrip; ++row) {
                for (int column = 0; column < kQuads; ++column) {
                    const uint32_t a = row * columns + column;
                    const uint32_t b = a + 1;
                    const uint32_t c = a + columns;
                    const uint32_t d = c + 1;
                    // Facing up: (x, z), (x, z + 1), (x + 1, z) and its partner.
                    for (const uint32_t i : {a, c, b, b, c, d}) indices.push_back(i);
                    for (const uint32_t i : {a, b, a, c, b, c}) edges.push_back(i);
                }
            }
            grid->addOwner(vertices, indices, edges, static_cast<uint16_t>(strip), nullptr);
            if (triangles) {
                for (const uint32_t i : indices) triangles->push_back(vertices[i]);
            }
        }
        return grid;
    }

    // Rays starting 150 above the ground, away from the edges; each ray's ground point is
    // handed to the visitor.
    template <typename Visit>
    static std::vector<Grid::RAY_T> makeRays(int count, uint32_t seed, Visit&& visit) {
        std::vector<Grid::RAY_T> rays;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> place(600.0f, kSpan - 600.0f);
        std::uniform_real_distribution<float> lean(-0.6f, 0.6f);
        for (int i = 0; i < count; ++i) {
            const float x = place(rng), z = place(rng);
            rays.push_back(
                {{x, heightAt(x, z) + 150.0f, z}, Vx::Vec3::normalize({lean(rng), -1.0f, lean(rng)})});
            visit(Vx::Vec3(x, heightAt(x, z), z));
        }
        return rays;
    }
    static std::vector<Grid::RAY_T> makeRays(int count, uint32_t seed) {
        return makeRays(count, seed, [](const Vx::Vec3&) {});
    }
};

// A small rolling stage floor for the character benchmarks: 32 x 32 quads of 100 units (2,048
// triangles) in one owner.
struct BenchStageFloor {
    using Grid = Vx::cResourceCollisionGrid;
    static constexpr int kQuads = 32;
    static constexpr float kQuadSize = 100.0f;
    static constexpr float kSpan = kQuads * kQuadSize;

    static float heightAt(float x, float z) { return 20.0f * std::sin(x / 400.0f) * std::cos(z / 500.0f); }

    static std::unique_ptr<Grid> makeGrid() {
        auto grid = std::make_unique<Grid>(Grid::HEADER_T::compute({0, -100, 0}, {kSpan, 100, kSpan}, true));
        std::vector<Vx::Vec3> vertices;
        std::vector<uint32_t> indices;
        const int columns = kQuads + 1;
        for (int row = 0; row <= kQuads; ++row) {
            for (int column = 0; column < columns; ++column) {
                const float x = column * kQuadSize, z = row * kQuadSize;
                vertices.emplace_back(x, heightAt(x, z), z);
            }
        }
        for (int row = 0; row < kQuads; ++row) {
            for (int column = 0; column < kQuads; ++column) {
                const uint32_t a = row * columns + column, b = a + 1, c = a + columns, d = c + 1;
                for (const uint32_t i : {a, c, b, b, c, d}) indices.push_back(i);
            }
        }
        grid->addOwner(vertices, indices, {}, 0, nullptr);
        return grid;
    }
};

}  // namespace yoha::bench
