# Every dependency is a Debian package. A missing one stops the configure step
# with the package to install, so a half-equipped machine fails early and clearly.
find_package(PkgConfig REQUIRED)

function(yoha_require_pkg target module package)
    pkg_check_modules(${target} IMPORTED_TARGET GLOBAL ${module})
    if(NOT ${target}_FOUND)
        message(FATAL_ERROR "Missing dependency '${module}': install the Debian package ${package}")
    endif()
endfunction()

find_package(SDL2 CONFIG QUIET)
if(NOT TARGET SDL2::SDL2)
    message(FATAL_ERROR "Missing dependency SDL2: install the Debian package libsdl2-dev")
endif()

find_package(OpenGL QUIET COMPONENTS OpenGL EGL)
if(NOT TARGET OpenGL::OpenGL OR NOT TARGET OpenGL::EGL)
    message(FATAL_ERROR "Missing dependency OpenGL/EGL: install the Debian packages libopengl-dev libegl-dev libgl-dev")
endif()

find_package(PNG QUIET)
if(NOT PNG_FOUND)
    message(FATAL_ERROR "Missing dependency libpng: install the Debian package libpng-dev")
endif()

find_package(Boost 1.74 QUIET)
if(NOT Boost_FOUND)
    message(FATAL_ERROR "Missing dependency Boost headers: install the Debian package libboost-dev")
endif()

find_path(PICOJSON_INCLUDE_DIR picojson.h PATH_SUFFIXES picojson)
if(NOT PICOJSON_INCLUDE_DIR)
    message(FATAL_ERROR "Missing dependency picojson: install the Debian package picojson-dev")
endif()

yoha_require_pkg(EPOXY epoxy libepoxy-dev)
yoha_require_pkg(LZ4 liblz4 liblz4-dev)
yoha_require_pkg(VORBISFILE "vorbisfile;vorbis;ogg" "libvorbis-dev libogg-dev")
yoha_require_pkg(OPUSFILE "opusfile;opus;ogg" "libopusfile-dev libopus-dev")
yoha_require_pkg(AVCODEC "libavcodec;libavutil" libavcodec-dev)
# The sound writers of tools/ encode with these.
yoha_require_pkg(VORBISENC "vorbisenc;vorbis;ogg" "libvorbis-dev libogg-dev")
yoha_require_pkg(OPUS "opus;ogg" "libopus-dev libogg-dev")
yoha_require_pkg(LIBDW libdw libdw-dev)
yoha_require_pkg(BULLET bullet libbullet-dev)

# The physics code stores floats in its own records; a double-precision Bullet
# would silently change every layout, so refuse it here.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_INCLUDES ${BULLET_INCLUDE_DIRS})
set(CMAKE_REQUIRED_FLAGS "${BULLET_CFLAGS_OTHER}")
string(REPLACE ";" " " CMAKE_REQUIRED_FLAGS "${CMAKE_REQUIRED_FLAGS}")
check_cxx_source_compiles("
#include <LinearMath/btScalar.h>
static_assert(sizeof(btScalar) == 4, \"single precision\");
int main() { return 0; }" YOHA_BULLET_SINGLE_PRECISION)
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT YOHA_BULLET_SINGLE_PRECISION)
    message(FATAL_ERROR "Bullet must be the single-precision build (Debian's libbullet-dev)")
endif()

if(YOHA_TESTS)
    find_package(GTest QUIET)
    if(NOT GTest_FOUND)
        message(FATAL_ERROR "Missing dependency GoogleTest: install the Debian packages libgtest-dev libgmock-dev")
    endif()
    find_library(GMOCK_LIBRARY gmock)
    if(NOT GMOCK_LIBRARY)
        message(FATAL_ERROR "Missing dependency GoogleMock: install the Debian package libgmock-dev")
    endif()
endif()
if(YOHA_BENCH)
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
        message(FATAL_ERROR "Missing dependency Google Benchmark: install the Debian package libbenchmark-dev")
    endif()
endif()
find_package(Threads REQUIRED)

# One interface target carries every third-party library so each layer links them
# the same way.
add_library(yoha_deps INTERFACE)
target_include_directories(yoha_deps SYSTEM INTERFACE ${PICOJSON_INCLUDE_DIR} ${Boost_INCLUDE_DIRS})
target_link_libraries(yoha_deps INTERFACE
    SDL2::SDL2 PkgConfig::EPOXY OpenGL::OpenGL OpenGL::EGL PNG::PNG
    PkgConfig::LZ4 PkgConfig::VORBISFILE PkgConfig::OPUSFILE PkgConfig::AVCODEC PkgConfig::LIBDW PkgConfig::BULLET
    Threads::Threads)
