/*
 * Runs the base load, then resources, objects and scene table, in order.
 */
#include "stage/tBgDungeon.h"

bool tBgDungeon::load() {
    tBg::load();
    loadResourceList();
    applyBgObjectFromJson();
    getScene()->addSceneParam(getDatabase().mFolder + "/Scene.csvbs");
    return true;
}
