// One frame of 200 radar charts of 8 axes with both graphs easing: each chart's update (its
// four colour easings and scale per graph, its labels' scales) and its graph vertices written
// into a buffer standing in for the transient ring, against the same fan, strip and marker
// vertices computed in a plain loop over arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "AllocCounter.h"
#include "math/Color.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudRadarChart.h"

namespace {

constexpr int kCharts = 200;
constexpr uint32_t kAxes = 8;
constexpr float kDelta = 1.0f / 60.0f;
// Alpha is in the top byte. The baseline uses entry 0 for the body, 1 for the outline, 2 for
// marker centres and 3 for marker rims.
constexpr uint32_t kColorFrom[4] = {0x80FFFFFFu, 0xFFFFFFFFu, 0xFF808000u, 0xFFFFFF00u};
constexpr uint32_t kColorTo[4] = {0x8000C0FFu, 0xFF102030u, 0xFF00FF00u, 0xFFFF0000u};

using Vx::tHudRadarChart;

void BM_RadarChartRender(benchmark::State& state) {
    Vx::sTask tasks(1);
    Vx::sHud hud;
    Vx::cHudGroup* group = hud.createGroup(1).get();
    std::vector<tHudRadarChart*> charts;
    for (int i = 0; i < kCharts; ++i) {
        Vx::cHudCreatorGroup creator(Vx::hashString("RadarChart"), group, 7);
        // The static cast depends on this hash creating a radar chart; nothing checks the type at
        // run time.
        auto* chart = static_cast<tHudRadarChart*>(creator.create());
        chart->mWidth = 160.0f;
        chart->setSegments(kAxes);
        for (uint32_t g = 0; g < 2; ++g) {
            tHudRadarChart::GRAPH_T& graph = chart->getGraph(g);
            for (uint32_t c = 0; c < 4; ++c) {
                // Colours loop over 2 seconds and the scale below over 1.5. The baseline wraps its
                // own times at the same lengths, so change both sides together.
                graph.mColor[c].play(Vx::iEasing::Loop, 2.0f, Vx::iEasing::Linear, 2.0f,
                                     Vx::Color(kColorFrom[c]), Vx::Color(kColorTo[c]), true);
            }
            graph.mScale.play(Vx::iEasing::Loop, 1.5f, Vx::iEasing::Linear, 2.0f, 0.2f, 1.0f, true);
            // The second graph is shifted by one step: values 0 to 0.7 for graph 0 and 0.1 to 0.8
            // for graph 1.
            for (uint32_t k = 0; k < kAxes; ++k) graph.mValues[k].mValue = 0.1f * static_cast<float>(k + g);
        }
        chart->setFrameDelta(kDelta);
        chart->updateC();
        charts.push_back(chart);
    }
    // Sized once for all graphs, so the measured frames never grow it.
    std::vector<tHudRadarChart::VERTEX_T> ring(static_cast<size_t>(kCharts) * 2 *
                                               tHudRadarChart::graphVertexCount(kAxes));
    uint32_t written = 0;
    yoha::bench::runFramesCountingAllocs(state, [&] {
        written = 0;
        for (tHudRadarChart* chart : charts) {
            chart->updateA();
            const tHudRadarChart::FRAME_T frame = chart->calcFrame();
            // The running total doubles as the write offset, so each graph starts where the
            // previous one ended.
            for (uint32_t g = 0; g < 2; ++g)
                written += chart->buildGraphVertices(g, frame, ring.data() + written);
        }
        benchmark::DoNotOptimize(ring.data());
    });
    // Checks the last frame's total; a graph that returned too few vertices makes it fall short.
    if (written != static_cast<uint32_t>(kCharts) * 2 * tHudRadarChart::graphVertexCount(kAxes))
        state.SkipWithError("a graph was not written");
    group->killAll();
}
BENCHMARK(BM_RadarChartRender)->Unit(benchmark::kMicrosecond);

struct PlainGraph {
    uint32_t from[4], to[4];
    float scaleFrom, scaleTo, colorTime, scaleTime;
    float values[kAxes];
};

// Blends the four bytes separately and drops the fraction: 0xFF to 0xC0 at half way is 223.5,
// stored as 223. t must stay within 0 to 1, or a channel could go negative or spill into its
// neighbour.
inline uint32_t lerpColor(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float x = static_cast<float>((a >> shift) & 0xFFu);
        const float y = static_cast<float>((b >> shift) & 0xFFu);
        out |= static_cast<uint32_t>(x + (y - x) * t) << shift;
    }
    return out;
}

// Red and blue swapped, alpha times the widget's.
inline uint32_t vertexColor(uint32_t c, float alpha) {
    // Green and alpha stay in place while the outer colour bytes trade positions: 0xFF102030
    // becomes 0xFF302010. On a little-endian machine put() then stores the bytes as 10 20 30 FF.
    const uint32_t swapped = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
    const auto a = static_cast<uint32_t>(static_cast<float>(swapped >> 24) * alpha);
    return (swapped & 0x00FFFFFFu) | (a << 24);
}

inline void put(tHudRadarChart::VERTEX_T& v, float x, float y, float z, uint32_t c) {
    v.x = x;
    v.y = y;
    v.z = z;
    std::memcpy(v.rgba, &c, 4);
}

void BM_RadarChartRender_Baseline(benchmark::State& state) {
    // Two consecutive entries stand for one chart, which is why the values below use i % 2 as the
    // graph number.
    std::vector<PlainGraph> graphs(static_cast<size_t>(kCharts) * 2);
    for (size_t i = 0; i < graphs.size(); ++i) {
        PlainGraph& g = graphs[i];
        std::memcpy(g.from, kColorFrom, sizeof(g.from));
        std::memcpy(g.to, kColorTo, sizeof(g.to));
        g.scaleFrom = 0.2f;
        g.scaleTo = 1.0f;
        g.colorTime = 0.0f;
        g.scaleTime = 0.0f;
        for (uint32_t k = 0; k < kAxes; ++k) g.values[k] = 0.1f * static_cast<float>(k + i % 2);
    }
    std::vector<tHudRadarChart::VERTEX_T> ring(graphs.size() * tHudRadarChart::graphVertexCount(kAxes));
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    // The radius of 80 is half the width of 160 given to the real charts.
    const float cx = 100.0f, cy = 100.0f, half = 80.0f, marker = 4.0f;
    uint32_t written = 0;
    yoha::bench::runFramesCountingAllocs(state, [&] {
        written = 0;
        for (PlainGraph& g : graphs) {
            // The wrap keeps the time below 2, so the blend factor stays under 1.
            g.colorTime = std::fmod(g.colorTime + kDelta, 2.0f);
            g.scaleTime = std::fmod(g.scaleTime + kDelta, 1.5f);
            uint32_t colors[4];
            for (int c = 0; c < 4; ++c)
                colors[c] = vertexColor(lerpColor(g.from[c], g.to[c], g.colorTime / 2.0f), 1.0f);
            // Half way through the loop, at 0.75 seconds, this gives 0.2 + 0.8 * 0.5 = 0.6.
            const float scale = g.scaleFrom + (g.scaleTo - g.scaleFrom) * g.scaleTime / 1.5f;
            // Each graph fills three adjoining blocks: 9 body vertices (centre and 8 rim points),
            // 9 outline vertices and 8 markers of 5, together 58.
            tHudRadarChart::VERTEX_T* body = ring.data() + written;
            tHudRadarChart::VERTEX_T* outline = body + kAxes + 1;
            tHudRadarChart::VERTEX_T* markers = outline + kAxes + 1;
            put(body[0], cx, cy, 0.0f, colors[0]);
            float px[kAxes], py[kAxes];
            for (uint32_t k = 0; k < kAxes; ++k) {
                // Axis 0 points towards smaller y and axis 2, a quarter turn on, towards larger x.
                // The clamp below keeps points within the radius whatever the value.
                const float a = kTurn / kAxes * static_cast<float>(k);
                const float f = std::fmin(std::fmax(g.values[k] * scale, 0.0f), 1.0f);
                px[k] = cx + std::sin(a) * half * f;
                py[k] = cy - std::cos(a) * half * f;
                put(body[k + 1], px[k], py[k], 0.0f, colors[0]);
            }
            // One step more than there are axes: the modulo repeats point 0 at the end and closes
            // the outline.
            for (uint32_t k = 0; k <= kAxes; ++k)
                put(outline[k], px[k % kAxes], py[k % kAxes], 0.0f, colors[1]);
            for (uint32_t k = 0; k < kAxes; ++k) {
                tHudRadarChart::VERTEX_T* m = markers + 5 * k;
                put(m[0], px[k], py[k], 0.0f, colors[2]);
                // The rim points sit at quarter turns, 4 units from the marker's centre.
                for (int j = 0; j < 4; ++j) {
                    const float a = 0.25f * kTurn * static_cast<float>(j);
                    put(m[1 + j], px[k] + std::sin(a) * marker, py[k] - std::cos(a) * marker, 0.0f,
                        colors[3]);
                }
            }
            written += tHudRadarChart::graphVertexCount(kAxes);
        }
        benchmark::DoNotOptimize(ring.data());
    });
    if (written != ring.size()) state.SkipWithError("a graph was not written");
}
BENCHMARK(BM_RadarChartRender_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
