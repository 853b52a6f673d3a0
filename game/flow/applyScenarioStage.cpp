/*
 * Accepts a stage number and returns without changing any state.
 */
#include "flow/applyScenarioStage.h"

void applyScenarioStage(uint8_t stage) {
    (void)stage;
}
