#pragma once

// A character's footing: step effects and step sounds.
class cChrLand {
public:
    // Fills the process-wide step sound table; called once when the character database is
    // set up. The table and its source come with the footing itself, so this does nothing
    // yet.
    static void setupStaticData();
};
