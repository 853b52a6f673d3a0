#pragma once

namespace Vx {
class cResourceGrass;
}

// A field of grass of a stage from one grass file. Its cells and drawing come with the grass
// renderer; until then it keeps its file and does nothing.
class cBgGrass {
public:
    explicit cBgGrass(const Vx::cResourceGrass* resource) : mpResource(resource) {}
    virtual ~cBgGrass() = default;
    void buildCells() {}
    // Updates and registers its drawing.
    void update() {}
    const Vx::cResourceGrass* getResource() const { return mpResource; }

private:
    const Vx::cResourceGrass* mpResource;
};
