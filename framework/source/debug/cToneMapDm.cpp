/*
 * Edits a tone-map filter live from a list of lines. Opening creates the lines, the step applies
 * the cursor line's change straight to the filter's fields, and drawing prints the current values.
 * The target is looked up afresh on both paths, so a filter that has gone makes them do nothing.
 * The line kinds tie the parts together: they drive the opening loop, index the curve fields and
 * select the text.
 */
#include "debug/cToneMapDm.h"

#include "debug/cBloomDm.h"
#include "debug/cDebugMenuRoot.h"
#include "graphics/cToneMap.h"

namespace Vx {

const char* const cToneMapDm::kToneTypeNames[kToneTypeCount] = {"Reinhard", "Filmic", "Uncharted2"};

// The base must have the filter id and resolver before the lines are opened, since opening looks
// the target up for the title. The qualified call names the version that runs during construction.
cToneMapDm::cToneMapDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : iFilterDm(root, filter, std::move(resolver)) {
    cToneMapDm::onOpen();
}

// Opening again is fine, because the old lines are cleared first. The loop relies on the line
// kinds being consecutive from tone type to bloom.
void cToneMapDm::onOpen() {
    beginLines();
    for (int32_t kind = LINE_TONE_TYPE; kind <= LINE_BLOOM; ++kind) addItem(kind);
}

void cToneMapDm::execute() {
    cToneMap* tone = findTargetAs<cToneMap>();
    const cDebugMenuItem* item = getCursorItem();
    if (!tone || !item) return;
    // The order must match the line kinds from exposure to linear white, because the default case
    // indexes by kind minus LINE_EXPOSURE. LINE_LINEAR_ANGLE is 5 and LINE_EXPOSURE is 2, so it
    // picks entry 3, the linear angle. The toe numerator has its own case with a finer step, but
    // its entry must stay to keep the later ones aligned.
    float* const curve[] = {&tone->mExposure,     &tone->mShoulderStrength, &tone->mLinearStrength,
                            &tone->mLinearAngle,  &tone->mToeStrength,      &tone->mToeNumerator,
                            &tone->mToeDenominator, &tone->mLinearWhite};
    switch (item->mKind) {
        case LINE_TONE_TYPE:
            if (mStep != 0) tone->mToneType = static_cast<uint8_t>(wrapStep(tone->mToneType, mStep, 0, kToneTypeCount - 1));
            break;
        case LINE_GAMMA:
            if (mStep != 0) tone->mbGamma = tone->mbGamma != 0 ? 0 : 1;
            break;
        case LINE_TOE_NUMERATOR:
            stepFloat(tone->mToeNumerator, mStep, 0.001f);
            break;
        case LINE_BLOOM: {
            cBloom& bloom = tone->getBloom();
            if ((debug_input::padRepeat() & (cDebugMenu::kPadLeft | cDebugMenu::kPadRight)) != 0) bloom.setEnabled(!bloom.isEnabled());
            if (debug_input::decidePressed() && getRoot()) {
                // The resolver captures no pointer and derives the bloom from whatever filter the
                // id finds at that moment. If that is no longer a tone map the cast gives null,
                // and the bloom page closes at its next step.
                Resolver ownBloom = [](iFilter* filter) -> iFilter* {
                    auto* owner = dynamic_cast<cToneMap*>(filter);
                    return owner ? &owner->getBloom() : nullptr;
                };
                getRoot()->addMenu(std::make_unique<cBloomDm>(getRoot(), getFilter(), std::move(ownBloom)));
            }
            break;
        }
        default:
            if (item->mKind >= LINE_EXPOSURE && item->mKind <= LINE_LINEAR_WHITE) {
                stepFloat(*curve[item->mKind - LINE_EXPOSURE], mStep, 0.01f);
            }
            break;
    }
}

void cToneMapDm::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    cToneMap* tone = findTargetAs<cToneMap>();
    if (!tone) return;
    switch (item.mKind) {
        case LINE_TONE_TYPE:
            // The second number is the highest index, so type 1 shows as "1/2 Filmic"; a value
            // past the table prints no name.
            debug_print::format(color, "ToneType         : %d/%d %s\n", tone->mToneType, kToneTypeCount - 1,
                                tone->mToneType < kToneTypeCount ? kToneTypeNames[tone->mToneType] : "");
            break;
        case LINE_GAMMA:
            debug_print::format(color, "Gamma            : %s\n", tone->mbGamma != 0 ? "On" : "Off");
            break;
        case LINE_EXPOSURE:
            debug_print::format(color, "Exposure         : %0.3f (Result:%0.3f)\n", tone->mExposure,
                                tone->getExposure());
            break;
        case LINE_SHOULDER_STRENGTH:
            debug_print::format(color, "ShoulderStrength : %0.3f\n", tone->mShoulderStrength);
            break;
        case LINE_LINEAR_STRENGTH:
            debug_print::format(color, "LinearStrength   : %0.3f\n", tone->mLinearStrength);
            break;
        case LINE_LINEAR_ANGLE:
            debug_print::format(color, "LinearAngle      : %0.3f\n", tone->mLinearAngle);
            break;
        case LINE_TOE_STRENGTH:
            debug_print::format(color, "ToeStrength      : %0.3f\n", tone->mToeStrength);
            break;
        case LINE_TOE_NUMERATOR:
            debug_print::format(color, "ToeNumerator     : %0.3f\n", tone->mToeNumerator);
            break;
        case LINE_TOE_DENOMINATOR:
            debug_print::format(color, "ToeDenominator   : %0.3f\n", tone->mToeDenominator);
            break;
        case LINE_LINEAR_WHITE:
            debug_print::format(color, "LinearWhite      : %0.3f\n", tone->mLinearWhite);
            break;
        case LINE_BLOOM:
            debug_print::format(color, "Bloom            : %s\n", tone->getBloom().isEnabled() ? "ON" : "OFF");
            break;
        default:
            break;
    }
}

}  // namespace Vx
