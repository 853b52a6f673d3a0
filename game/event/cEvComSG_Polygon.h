#pragma once

// The sensor-geometry polygon of event components. Its draw styles and settings
// ("Param/Bg/EvComSensorGeometry.json") are set up once the component exists.
class cEvComSG_Polygon {
public:
    static void setupDrawData() {}
};
