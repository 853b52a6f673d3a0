#include "sMain.h"

int main() {
    sMain* app = new sMain();
    if (app->init(sMain::kAppName)) app->run();
    delete app;
    return 0;
}
