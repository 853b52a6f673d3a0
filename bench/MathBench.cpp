/*
 * Times a 4x4 matrix product and a rotation matrix made from an angle, each through Vx::Matrix and
 * through plain float arrays. The matching benchmarks use the same input values. Inputs pass
 * through DoNotOptimize on every turn, so the compiler cannot compute a result once and reuse it,
 * and outputs pass through it so the work is not dropped.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "math/Matrix.h"

namespace {

// Baseline: the textbook row-by-column product over plain arrays.
void plainMultiply(const float a[4][4], const float b[4][4], float out[4][4]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The translation sits in the last row. With the matrices used below, out[3][0] is 1 x
            // 1 + 2 x 0 + 3 x 0 + 1 x 0.5 = 1.5.
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
        }
    }
}

void BM_PlainMultiply(benchmark::State& state) {
    float a[4][4] = {{0.9f, 0.1f, 0.2f, 0}, {-0.1f, 0.95f, 0.1f, 0}, {0.2f, 0.1f, 0.9f, 0}, {1, 2, 3, 1}};
    float b[4][4] = {{1, 0, 0, 0}, {0, 0.8f, 0.6f, 0}, {0, -0.6f, 0.8f, 0}, {0.5f, 0, 0, 1}};
    float out[4][4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        plainMultiply(a, b, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PlainMultiply);

void BM_MatrixMultiply(benchmark::State& state) {
    Vx::Matrix a{{0.9f, 0.1f, 0.2f, 0}, {-0.1f, 0.95f, 0.1f, 0}, {0.2f, 0.1f, 0.9f, 0}, {1, 2, 3, 1}};
    const Vx::Matrix b{{1, 0, 0, 0}, {0, 0.8f, 0.6f, 0}, {0, -0.6f, 0.8f, 0}, {0.5f, 0, 0, 1}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        Vx::Matrix out = Vx::Matrix::multiply(a, b);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixMultiply);

// Baseline: a rotation about Z from the C library's sine and cosine.
void BM_PlainRotationMatrix(benchmark::State& state) {
    float angle = 0.3f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(angle);
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        // Rows are the turned axes, so X becomes (c, s, 0). Only the 3x3 part is built here, with
        // no translation row.
        float m[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_PlainRotationMatrix);

void BM_MatrixFromAxisAngle(benchmark::State& state) {
    float angle = 0.3f;
    const Vx::Vec3 axis{0, 0, 1};
    for (auto _ : state) {
        benchmark::DoNotOptimize(angle);
        Vx::Matrix m = Vx::Matrix::fromAxisAngle(axis, angle);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MatrixFromAxisAngle);

}  // namespace
