#pragma once

// The event component that hands out materials. Its records come from the "MaterialSource"
// list of the stage database's "Model" member once the component exists.
class cEvComMaterialSource {
public:
    static void loadDatabase() {}
};
