#pragma once

// The snow weather renderer. Its shared shaders and buffers are made once by the stage
// manager's set-up; they come with the weather renderers.
class tWRSnow {
public:
    static void setupShared() {}
};
