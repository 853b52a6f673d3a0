# The device layer's and the framework's GLSL live as .glsl files beside their code and are
# compiled into the program as text: yoha-shd-embed resolves each file's #include lines and
# writes it as a header holding one constant, remade whenever the file or anything it
# includes changes.
add_executable(yoha-shd-embed ${CMAKE_SOURCE_DIR}/tools/shader/yoha-shd-embed.cpp
               ${CMAKE_SOURCE_DIR}/tools/shader/GlslInclude.cpp)
target_include_directories(yoha-shd-embed PRIVATE ${CMAKE_SOURCE_DIR}/tools)

# The shared declarations every program may include.
set(YOHA_GLSL_INCLUDE_DIR ${CMAKE_SOURCE_DIR}/device/glsl)
set(YOHA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

# yoha_embed_glsl(NAME NAMESPACE SOURCE_ROOT OUT_ROOT): every SOURCE_ROOT/.../X.glsl becomes
# OUT_ROOT/.../X.glsl.h with the constant NAMESPACE::kX; the custom target NAME makes them
# all, and NAME_HEADERS lists them for the targets that compile them.
function(yoha_embed_glsl name namespace source_root out_root)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_root}/*.glsl)
    set(headers)
    foreach(source ${sources})
        file(RELATIVE_PATH relative ${source_root} ${source})
        get_filename_component(stem ${source} NAME_WE)
        set(header ${out_root}/${relative}.h)
        get_filename_component(header_dir ${header} DIRECTORY)
        add_custom_command(OUTPUT ${header}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${header_dir}
                           COMMAND yoha-shd-embed ${header} ${namespace} k${stem} ${source}
                                   -I ${YOHA_GLSL_INCLUDE_DIR} --depfile ${header}.d
                           DEPENDS yoha-shd-embed ${source}
                           DEPFILE ${header}.d
                           COMMENT "Embedding ${relative}"
                           VERBATIM)
        list(APPEND headers ${header})
    endforeach()
    add_custom_target(${name} DEPENDS ${headers})
    set(${name}_HEADERS ${headers} PARENT_SCOPE)
endfunction()
