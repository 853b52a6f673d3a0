#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "debug/cDebugMenu.h"
#include "graphics/iFilter.h"

namespace Vx {

// The base of the post-filter pages. A page keeps only the filter's id: every operation
// looks the filter up again (under the renderer's lock) and, when a resolver is set, edits
// what the resolver hands back (the tone map's own bloom) instead of the filter itself. A
// page whose filter has left the renderer closes at the next tree step. Insert puts the
// filter's script line on the clipboard for filters that have one.
class iFilterDm : public cDebugMenu {
public:
    using Resolver = std::function<iFilter*(iFilter*)>;

    static constexpr uint32_t kHintColor = 0xFFC0C0C0;
    static constexpr uint8_t kBlendCount = 14;
    static const char* const kBlendNames[kBlendCount];

    // Takes the resolver over. Each page runs its own onOpen from its constructor.
    iFilterDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver, uint32_t typeId = 0);
    ~iFilterDm() override;

    // The base part, then the title "Filter - <type>" when the target is there.
    void onOpen() override;
    // No target: the page is closed. Insert: the target's export. Then the base step.
    bool update() override;
    // The Insert hint under the lines, for targets with an export.
    void draw() override;

    // The filter found by its id, or what the resolver makes of it; null when it is gone.
    iFilter* findTarget() const;
    template <class T>
    T* findTargetAs() const {
        return dynamic_cast<T*>(findTarget());
    }
    uint32_t getFilter() const { return mFilter; }

    // The page that edits filters of the type name, or null for a type without one.
    static std::unique_ptr<iFilterDm> create(const char* typeName, cDebugMenuRoot* root, uint32_t filter,
                                             Resolver resolver = {});

protected:
    // iFilterDm::onOpen, then the lines go: what every page's onOpen starts with.
    void beginLines();

    static constexpr float kNoLimit = std::numeric_limits<float>::max();
    // value + step * k, clamped to [low, high]; nothing while the step is 0.
    static void stepFloat(float& value, int32_t step, float k, float low = -kNoLimit, float high = kNoLimit);
    static const char* blendName(uint8_t mode) { return mode < kBlendCount ? kBlendNames[mode] : ""; }
    // The bloom work-size step: up, a size to 512 doubles and a larger one becomes 1024; down,
    // a size below 256 becomes 128 and a larger one halves.
    static uint16_t stepWorkSize(uint16_t size, int32_t step);

private:
    uint32_t mFilter;
    Resolver mResolver;
};

}  // namespace Vx
