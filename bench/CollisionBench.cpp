/*
 * Times collision tests over a fixed random set of sphere and capsule pairs, once through the
 * iCollision interface and once through local functions that take bare points and radii. Field
 * builds both views of the same pairs: object pointers for the first benchmark, matrix indices and
 * radii for the baseline. Each benchmark builds its own Field before its timed loop, and the fixed
 * seed makes the two sets alike. The first benchmark also times capsules against boxes by hand
 * after that loop and reports the result as a separate counter.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "collision/cCollisionCapsule.h"
#include "collision/cCollisionObb.h"
#include "collision/cCollisionSphere.h"
#include "math/Matrix.h"

namespace {

constexpr int kPairs = 10000;

// Spheres and capsules bound to their owners' matrices, and 10,000 random pairs of them:
// sphere-sphere, sphere-capsule and capsule-capsule in turn.
struct Field {
    // The attachments take addresses into this vector, and first and second hold addresses into
    // spheres and capsules, so none of the three may be resized once the constructor has linked
    // them.
    std::vector<Vx::Matrix> matrices;
    std::vector<Vx::cCollisionSphere> spheres;
    std::vector<Vx::cCollisionCapsule> capsules;
    std::vector<Vx::cCollisionObb> boxes;
    std::vector<const Vx::iCollision*> first, second;
    // The same pairs for the baseline: kind 0, 1, 2 and the matrix indices.
    struct PAIR_T {
        int kind;
        int a0, a1, b0, b1;
        float ra, rb;
    };
    std::vector<PAIR_T> plain;

    Field() {
        std::mt19937 rng(37);
        std::uniform_real_distribution<float> pos(-20.0f, 20.0f);
        std::uniform_real_distribution<float> radius(0.5f, 3.0f);
        // Four matrices per pair: pair i uses 4i to 4i + 3, so the last pair ends at index 39,999.
        matrices.resize(kPairs * 4);
        for (Vx::Matrix& m : matrices) {
            m = Vx::Matrix::fromAxisAngle(Vx::Vec3(0, 1, 0), pos(rng));
            m.r3 = Vx::Vec4(pos(rng), pos(rng), pos(rng), 1.0f);
        }
        spheres.resize(kPairs * 2);
        capsules.resize(kPairs * 2);
        boxes.resize(kPairs);
        for (int i = 0; i < kPairs * 2; ++i) {
            Vx::cCollisionSphere& s = spheres[i];
            s.mAttachment = Vx::cAttachment(&matrices[i * 2], Vx::Vec3());
            s.mRadius = radius(rng);
            s.mbEnabled = s.mbActive = true;
            Vx::cCollisionCapsule& c = capsules[i];
            c.mAttachment = Vx::cAttachment(&matrices[i * 2], Vx::Vec3());
            c.mAttachment2 = Vx::cAttachment(&matrices[i * 2 + 1], Vx::Vec3());
            c.mRadius = radius(rng);
            c.mbEnabled = c.mbActive = true;
        }
        for (int i = 0; i < kPairs; ++i) {
            boxes[i].setBox(Vx::cAttachment(&matrices[i], Vx::Vec3()), Vx::Vec3(-2, -2, -2), Vx::Vec3(2, 2, 2));
            const int kind = i % 3;
            const int x = 2 * i, y = 2 * i + 1;
            // The cast gives both arms of the conditional one type, since pointers to two sibling
            // classes have no common type of their own.
            const Vx::iCollision* a = kind == 2 ? static_cast<const Vx::iCollision*>(&capsules[x]) : &spheres[x];
            const Vx::iCollision* b = kind == 0 ? static_cast<const Vx::iCollision*>(&spheres[y]) : &capsules[y];
            first.push_back(a);
            second.push_back(b);
            // Pair 1 has kind 1, x = 2 and y = 3, which gives matrices 4, 5, 6 and 7. A sphere
            // reads only the first index of its two.
            plain.push_back({kind, 2 * x, 2 * x + 1, 2 * y, 2 * y + 1,
                             kind == 2 ? capsules[x].mRadius : spheres[x].mRadius,
                             kind == 0 ? spheres[y].mRadius : capsules[y].mRadius});
        }
    }
};

void BM_CollisionPairs(benchmark::State& state) {
    Field field;
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            Vx::iCollision::HIT_T hit;
            hits += field.first[i]->test(*field.second[i], &hit);
            benchmark::DoNotOptimize(hit);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kPairs);

    // Capsule-box through GJK, once over the same capsules against boxes.
    const auto start = std::chrono::steady_clock::now();
    // These rounds lie outside the state loop, so they don't count towards the benchmark's own
    // time; the counter is the mean over 20 * 10,000 tests.
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kPairs; ++i) {
            Vx::iCollision::HIT_T hit;
            // 7 and 10,000 share no factor, so each round meets every box exactly once, and the
            // round number shifts the pairing.
            hits += field.capsules[i].test(field.boxes[(i * 7 + round) % kPairs], &hit);
            benchmark::DoNotOptimize(hit);
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["capsule_box_ns"] = ns / (kRounds * kPairs);
}
BENCHMARK(BM_CollisionPairs);

// Baseline: the same formulas as plain functions on the points read from the same matrices.
Vx::Vec3 at(const Vx::Matrix& m) {
    return m.getTranslation();
}

// Touching spheres count as a hit, and a miss leaves *hit untouched. With c1 at the origin, c2 at
// (3, 0, 0) and both radii 2, the depth is 1, the normal (-1, 0, 0) and the position (1.5, 0, 0),
// midway through the overlap. Coincident centres get an upward normal, which avoids a division by
// zero.
bool sphereSphere(const Vx::Vec3& c1, float r1, const Vx::Vec3& c2, float r2, Vx::iCollision::HIT_T* hit) {
    const float d = Vx::Vec3::distance(c1, c2);
    if (d > r1 + r2) return false;
    *hit = {};
    hit->mDepth = r1 + r2 - d;
    hit->mNormal = d < 1e-5f ? Vx::Vec3(0, 1, 0) : (c1 - c2) / d;
    hit->mPosition = c1 + hit->mNormal * (hit->mDepth / 2.0f - r1);
    return true;
}

bool sphereCapsule(const Vx::Vec3& p, float rs, const Vx::Vec3& a, const Vx::Vec3& b, float rc,
                   Vx::iCollision::HIT_T* hit) {
    const Vx::Vec3 axis = b - a;
    const float axisSq = Vx::Vec3::lengthSq(axis);
    const float reach = rs + rc;
    // The ends are tried first, b before a, and the side of the axis last. The depth comes from
    // the first of these within reach, which need not be the nearest, so the order affects the
    // result.
    float d = Vx::Vec3::distance(p, b);
    if (d > reach) {
        d = Vx::Vec3::distance(p, a);
        if (d > reach) {
            const float s = Vx::Vec3::dot(p - a, axis);
            // Beyond either end there is nothing left to hit. This also returns for a zero-length
            // axis, where s and axisSq are both 0, before the division below.
            if (s <= 0.0f || s >= axisSq) return false;
            d = Vx::Vec3::length(a + axis * (s / axisSq) - p);
            if (d > reach) return false;
        }
    }
    *hit = {};
    hit->mDepth = reach - d;
    Vx::Vec3 a2 = a, b2 = b;
    const Vx::Vec3 n1 = Vx::Vec3::cross(axis, p - a);
    if (Vx::Vec3::lengthSq(n1) >= 1e-5f) {
        const Vx::Vec3 n = Vx::Vec3::normalize(Vx::Vec3::cross(axis, n1));
        // n points from the sphere's centre straight towards the axis, so the segment moves
        // towards the sphere by the share rc / reach of their distance. With rs = 1, rc = 3 and a
        // distance of 4 it moves 3 and ends 1 from p, on the sphere's surface.
        const Vx::Vec3 shift = n * (Vx::Vec3::dot(a - p, n) * rc / reach);
        a2 = a - shift;
        b2 = b - shift;
    }
    Vx::Vec3 e = b2 - a2;
    // Turns the direction so that it runs from a2 towards p's side, which keeps qb at or below
    // zero.
    if (Vx::Vec3::dot(a2 - p, e) >= 0.0f) e = a2 - b2;
    const Vx::Vec3 u = Vx::Vec3::normalize(e);
    const Vx::Vec3 m = a2 - p;
    const float qb = 2.0f * Vx::Vec3::dot(u, m);
    const float qc = Vx::Vec3::lengthSq(m) - rs * rs;
    // Solves |a2 + u * t - p| = rs for the smaller t; u has unit length, so the leading factor is
    // 1. The absolute value keeps the root real when the line just misses, and a tiny value counts
    // as tangent.
    const float disc = std::fabs(qb * qb - 4.0f * qc);
    const float t = (-qb - (disc >= 1e-5f ? std::sqrt(disc) : 0.0f)) / 2.0f;
    hit->mPosition = a2 + u * t;
    hit->mNormal = Vx::Vec3::normalize(hit->mPosition - p);
    return true;
}

// Finds the closest points of the two axes, at fractions s and t along them. Both axes need a
// length above zero, because a and e are divisors. Unlike the other two functions it fills *hit on
// a miss too, with a negative depth.
bool capsuleCapsule(const Vx::Vec3& a1, const Vx::Vec3& b1, float r1, const Vx::Vec3& a2, const Vx::Vec3& b2,
                    float r2, Vx::iCollision::HIT_T* hit) {
    const Vx::Vec3 d1 = b1 - a1, d2 = b2 - a2, w = a1 - a2;
    const float a = Vx::Vec3::dot(d1, d1), e = Vx::Vec3::dot(d2, d2), b = Vx::Vec3::dot(d1, d2);
    const float c = Vx::Vec3::dot(d1, w), f = Vx::Vec3::dot(d2, w);
    const float denom = a * e - b * b;
    // Parallel axes give a zero denominator; s then starts at 0 and t follows from it.
    float s = denom != 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
    float t = (b * s + f) / e;
    // Once t is clamped to an end of the second axis, s must be solved again for that end. For d1
    // = (4, 0, 0), d2 = (0, 4, 0) and w = (-1, -1, -1), t comes out as -0.25, becomes 0, and s is
    // 4 / 16 = 0.25.
    if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
    } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
    }
    const Vx::Vec3 p1 = a1 + d1 * s, p2 = a2 + d2 * t;
    // Half the overlap, where the sphere functions report all of it: radii 1 and 2 at distance 2
    // give 0.5.
    const float depth = (r1 + r2 - Vx::Vec3::length(p1 - p2)) * 0.5f;
    hit->mFlags = 0;
    hit->mPosition = (p1 + p2) * 0.5f;
    hit->mDepth = depth;
    hit->mNormal = Vx::Vec3::normalize(p2 - p1);
    return depth >= 0.0f;
}

void BM_CollisionPairs_Baseline(benchmark::State& state) {
    Field field;
    const std::vector<Vx::Matrix>& m = field.matrices;
    int hits = 0;
    for (auto _ : state) {
        for (const Field::PAIR_T& p : field.plain) {
            Vx::iCollision::HIT_T hit;
            switch (p.kind) {
                case 0:
                    hits += sphereSphere(at(m[p.a0]), p.ra, at(m[p.b0]), p.rb, &hit);
                    break;
                case 1:
                    hits += sphereCapsule(at(m[p.a0]), p.ra, at(m[p.b0]), at(m[p.b1]), p.rb, &hit);
                    break;
                default:
                    hits += capsuleCapsule(at(m[p.a0]), at(m[p.a1]), p.ra, at(m[p.b0]), at(m[p.b1]), p.rb, &hit);
                    break;
            }
            benchmark::DoNotOptimize(hit);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_CollisionPairs_Baseline);

}  // namespace
