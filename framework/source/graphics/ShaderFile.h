#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace Zarnik {
class CInputLayoutData;
class CShader;
}  // namespace Zarnik

namespace Vx {

// The one way every loader turns a shader image path (.zkshd, relative to the data root) into
// a program. The program's own GLSL images, built with it into "shaders" beside the
// executable under their data paths, come first; then the loaded file of the data folder
// (resource built). A data folder may hold images of compiled programs that cannot run here:
// an image whose programs are not GLSL text, or that is damaged, is refused with a warning.
class ShaderFile {
public:
    enum SOURCE : uint8_t { SOURCE_NONE = 0, SOURCE_OWN_FOLDER = 1, SOURCE_DATA_FOLDER = 2 };

    // "<executable folder>/shaders".
    static std::string getOwnFolder();
    // The program, or null with one warning naming the path (found nowhere, or refused).
    // from, when given, tells where the image was found (SOURCE_NONE when nowhere).
    static std::shared_ptr<Zarnik::CShader> load(const std::string& path,
                                                 const Zarnik::CInputLayoutData* formats = nullptr,
                                                 SOURCE* from = nullptr);
};

}  // namespace Vx
