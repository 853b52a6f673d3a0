// The paddy work layouts' per-frame handlers. They are registered with the set-up table now
// and do nothing until the paddy work screens are written.
#include "hud/HudSetupScreens.h"
#include "widget/cHudGroup.h"

void setupStatusIne(Vx::cHudGroup& group) {
    (void)group;
}
void setupStatusSoil(Vx::cHudGroup& group) {
    (void)group;
}
void setupSenbetsuGuide(Vx::cHudGroup& group) {
    (void)group;
}
void setupTaokoshiGuide(Vx::cHudGroup& group) {
    (void)group;
}
void setupJyosouGuide(Vx::cHudGroup& group) {
    (void)group;
}
void setupHasagakeGuide(Vx::cHudGroup& group) {
    (void)group;
}
void setupManureCreate(Vx::cHudGroup& group) {
    (void)group;
}
void setupResultMain(Vx::cHudGroup& group) {
    (void)group;
}
void setupComplete(Vx::cHudGroup& group) {
    (void)group;
}
