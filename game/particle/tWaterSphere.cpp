/*
 * Builds the mesh of a closed round water surface: two pole vertices with rings between them, and
 * the triangles that join them. Positions and texture coordinates come first, then one normal and
 * tangent per face, which are averaged into the vertices and written out as a flat float array.
 * The index pass relies on the same vertex numbering, top pole, rings downwards, bottom pole, so a
 * change to one layout must be made in both.
 */
#include "particle/tWaterSphere.h"

#include <cmath>
#include <vector>

#include "device/Buffer.h"
#include "device/MainThread.h"

namespace {

constexpr float kPi = 3.14159265358979f;

Vx::Vec3 cross(const Vx::Vec3& a, const Vx::Vec3& b) {
    return Vx::Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A zero vector stays zero instead of being divided by its length, which would give NaN.
Vx::Vec3 normalizedOrZero(const Vx::Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Vx::Vec3(v.x / length, v.y / length, v.z / length) : Vx::Vec3(0.0f, 0.0f, 0.0f);
}

float axis(const Vx::Vec3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// The normal and tangent of one face, held until the vertices around it average them.
struct FACE_T {
    Vx::Vec3 mNormal;
    Vx::Vec3 mTangent;
};

}  // namespace

tWaterSphere::tWaterSphere(Vx::Task* owner, HitFilter filter) : iWater(owner, std::move(filter)) {
    mShape = SHAPE_ROUND;
    mDrawPriority = kSpherePriority;
}

tWaterSphere::tWaterSphere(const iWater& source, HitFilter filter) : iWater(source, std::move(filter)) {
    mShape = SHAPE_ROUND;
}

// Finds the direction in which position grows with u. For each axis the three corners span a plane
// in (position, u, v), and -c.y / c.x is its slope along u: with s at x 0, uv (0, 0), r at x 2, uv
// (1, 0) and q at x 0, uv (0, 1), c is (-1, 2, 0) and the slope 2. When it returns false, tangent
// is left untouched.
bool tWaterSphere::computeTangent(const CORNER_T& s, const CORNER_T& r, const CORNER_T& q,
                                  Vx::Vec3& tangent) {
    float t[3];
    for (int i = 0; i < 3; ++i) {
        const Vx::Vec3 e1(axis(r.mPosition, i) - axis(s.mPosition, i), r.mU - s.mU, r.mV - s.mV);
        const Vx::Vec3 e2(axis(s.mPosition, i) - axis(q.mPosition, i), s.mU - q.mU, s.mV - q.mV);
        const Vx::Vec3 c = cross(e1, e2);
        // c.x depends on the texture coordinates alone; zero means they enclose no area, so no
        // slope exists.
        if (c.x == 0.0f) return false;
        t[i] = -c.y / c.x;
    }
    const float length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(length >= 1e-5f)) return false;
    tangent = Vx::Vec3(t[0] / length, t[1] / length, t[2] / length);
    return true;
}

void tWaterSphere::buildVertices() {
    mVertices.clear();
    const uint32_t n = mSegments;
    // Fewer than three segments leave no ring between the poles, and n - 2 below would wrap for n
    // under 2.
    if (n < 3) return;
    const float radius = mSize.x * 0.5f;
    const float h = mSize.y * 0.5f;
    const float last = static_cast<float>(n - 1);
    // Two poles and n - 2 rings of n vertices: n = 4 gives 4 x 2 + 2 = 10.
    const uint32_t count = n * (n - 2) + 2;
    std::vector<CORNER_T> corners(count);
    corners[0] = {Vx::Vec3(0.0f, h, 0.0f), 0.5f, 0.0f};
    for (uint32_t j = 1; j + 1 < n; ++j) {
        const float phi = kPi * static_cast<float>(j) / last;
        for (uint32_t k = 0; k < n; ++k) {
            // The offset of pi puts column 0 on the +z side. Columns 0 and n - 1 share a position
            // but carry u 0 and 1, so the texture meets at the seam without running backwards.
            const float theta = 2.0f * kPi * static_cast<float>(k) / last + kPi;
            corners[1 + (j - 1) * n + k] = {
                Vx::Vec3(std::sin(theta) * radius * std::sin(phi), h * std::cos(phi),
                         -std::cos(theta) * radius * std::sin(phi)),
                static_cast<float>(k) / last, static_cast<float>(j) / last};
        }
    }
    corners[count - 1] = {Vx::Vec3(0.0f, -h, 0.0f), 0.5f, 1.0f};

    // Rings are 1..n-2; ring j column c is vertex 1 + (j - 1) n + c.
    const auto ring = [&](uint32_t j, uint32_t c) -> const CORNER_T& { return corners[1 + (j - 1) * n + c]; };
    // Faces by band 0..n-2 and column 1..n-1, stored at [band][column - 1].
    std::vector<FACE_T> faces(size_t{n - 1} * (n - 1));
    const auto face = [&](uint32_t band, uint32_t column) -> FACE_T& {
        return faces[band * (n - 1) + column - 1];
    };
    for (uint32_t band = 0; band + 1 < n; ++band) {
        for (uint32_t c = 1; c < n; ++c) {
            const CORNER_T* s;
            const CORNER_T* r;
            const CORNER_T* q;
            if (band == 0) {
                s = &corners[0];
                r = &ring(1, c - 1);
                q = &ring(1, c);
            } else if (band + 2 < n) {
                s = &ring(band, c);
                r = &ring(band, c - 1);
                q = &ring(band + 1, c);
            } else {
                s = &ring(n - 2, c);
                r = &ring(n - 2, c - 1);
                q = &corners[count - 1];
            }
            FACE_T& f = face(band, c);
            // With this order of corners the normal points outwards in all bands for positive
            // sizes. One triangle stands for the whole quad, which is flat because its upper and
            // lower edges are parallel.
            f.mNormal = normalizedOrZero(cross(q->mPosition - r->mPosition, r->mPosition - s->mPosition));
            // Where no tangent can be found, as with a zero mSize.x, the x axis stands in so that
            // the averages stay finite.
            if (!computeTangent(*s, *r, *q, f.mTangent)) f.mTangent = Vx::Vec3(1.0f, 0.0f, 0.0f);
        }
    }

    std::vector<Vx::Vec3> normals(count);
    std::vector<Vx::Vec3> tangents(count);
    // The faces are indexed by column 1..n-1; a band's column l is face column l + 1,
    // and the column left of 0 wraps to the last face.
    const auto faceAt = [&](uint32_t band, uint32_t l) -> const FACE_T& { return face(band, l + 1); };
    for (uint32_t k = 1; k + 1 < n; ++k) {
        for (uint32_t l = 0; l + 1 < n; ++l) {
            // Column 0 borrows the last face across the seam. With n = 4, vertex 1 averages faces
            // 0 and 2 of bands 0 and 1.
            const uint32_t left = l == 0 ? n - 2 : l - 1;
            const FACE_T& a = faceAt(k - 1, l);
            const FACE_T& b = faceAt(k - 1, left);
            const FACE_T& c = faceAt(k, l);
            const FACE_T& d = faceAt(k, left);
            const uint32_t v = 1 + (k - 1) * n + l;
            normals[v] = (a.mNormal + b.mNormal + c.mNormal + d.mNormal) * 0.25f;
            tangents[v] = (a.mTangent + b.mTangent + c.mTangent + d.mTangent) * 0.25f;
        }
        // The seam's last column copies column 0, so lighting matches on both sides: for n = 4,
        // vertex 4 repeats vertex 1.
        normals[1 + (k - 1) * n + n - 1] = normals[1 + (k - 1) * n];
        tangents[1 + (k - 1) * n + n - 1] = tangents[1 + (k - 1) * n];
    }
    for (const auto& [vertex, band] : {std::pair<uint32_t, uint32_t>{0, 0}, {count - 1, n - 2}}) {
        const FACE_T& a = faceAt(band, 0);
        // A pole averages two faces on roughly opposite sides of its cap; for n = 5 they are faces
        // 0 and 2 of four, whose sideways leanings cancel.
        const FACE_T& b = faceAt(band, n / 2);
        normals[vertex] = (a.mNormal + b.mNormal) * 0.5f;
        tangents[vertex] = (a.mTangent + b.mTangent) * 0.5f;
    }

    mVertices.reserve(size_t{count} * kSphereVertexFloats);
    for (uint32_t v = 0; v < count; ++v) {
        // Averaged normals and tangents can be shorter than 1, so the binormal is normalised after
        // the cross product.
        const Vx::Vec3 binormal = normalizedOrZero(cross(normals[v], tangents[v]));
        for (const Vx::Vec3& x : {corners[v].mPosition, normals[v], tangents[v], binormal}) {
            mVertices.push_back(x.x);
            mVertices.push_back(x.y);
            mVertices.push_back(x.z);
        }
        mVertices.push_back(corners[v].mU);
        mVertices.push_back(corners[v].mV);
    }
}

// Lists the triangles as a top fan, quad bands and a bottom fan, all wound the same way. For n = 4
// that is 3 + 6 + 3 = 12 triangles, or 36 indices. The bottom fan takes getVertexCount() - 1 as
// the pole, so that count must match the layout of buildVertices.
void tWaterSphere::buildIndices() {
    mIndices.clear();
    const uint32_t n = mSegments;
    if (n >= 3) {
        const uint32_t vertices = getVertexCount();
        const uint32_t limit = mIndexCount;
        const auto put = [&](uint32_t a, uint32_t b, uint32_t c) {
            for (uint32_t index : {a, b, c}) {
                // Indices beyond mIndexCount are dropped. The 16-bit cast holds for n up to 256,
                // whose highest vertex is 65025; n = 257 would reach 65536.
                if (mIndices.size() < limit) mIndices.push_back(static_cast<uint16_t>(index));
            }
        };
        for (uint32_t k = 0; k + 1 < n; ++k) put(0, k + 2, k + 1);
        for (uint32_t j = 1; j + 2 < n; ++j) {
            const uint32_t f = (j - 1) * n + 1;
            // Stopping at column n - 2 needs no wrap-around, because the duplicated seam column
            // closes the band.
            for (uint32_t k = 0; k + 1 < n; ++k) {
                put(f + k, f + k + 1, f + k + n);
                put(f + k + 1, f + k + n + 1, f + k + n);
            }
        }
        // The first vertex of the last ring, n - 2: for n = 4 it is 5, with the pole at 9. For n =
        // 3 it is 1, and both fans share the only ring.
        const uint32_t f = (n - 3) * n + 1;
        for (uint32_t k = 0; k + 1 < n; ++k) put(f + k, f + k + 1, vertices - 1);
    }
    // The old buffer goes even when no new one can be made, so it never outlives the indices it
    // was built from.
    mIndexBuffer.reset();
    if (!mIndices.empty() && Zarnik::hasGpuContext()) {
        mIndexBuffer =
            Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, mIndices.data(),
                                          static_cast<uint32_t>(mIndices.size() * sizeof(uint16_t)));
    }
}
