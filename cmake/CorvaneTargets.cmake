# Shared build rules: every folder is one static library made of the sources
# below it, so adding a class never means editing a build file. A subfolder
# with a CMakeLists.txt of its own (a library built twice, for example) is left
# to that file.

set(CORVANE_WARNINGS -Wall -Wextra)
if(CORVANE_WERROR)
    list(APPEND CORVANE_WARNINGS -Werror)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${CORVANE_WARNINGS}>")

if(CORVANE_SANITIZE)
    set(CORVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${CORVANE_SANITIZER_FLAGS})
    add_link_options(${CORVANE_SANITIZER_FLAGS})
endif()

# The fuzz tree instruments the program's libraries for coverage, not only the
# targets, so that the fuzzer is guided by the code that reads the bytes. Only
# the fuzz targets link them there, with the fuzzer's runtime.
set(CORVANE_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined)
# As libFuzzer builds usually are, the fuzz tree is optimised lightly: at -O0
# every inline call of the standard library is a real call with its own
# coverage hooks, which costs the fuzzer two thirds of its executions. Debug
# information and assertions stay.
if(CORVANE_FUZZ)
    add_compile_options(-O1)
endif()

# Sources of a folder, without those of subfolders that build themselves.
function(corvane_folder_sources out_var folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
    file(GLOB_RECURSE own_builds CONFIGURE_DEPENDS ${folder}/*/CMakeLists.txt)
    foreach(build_file IN LISTS own_builds)
        get_filename_component(sub ${build_file} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${sub}/")
    endforeach()
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# corvane_folder_library(NAME [DEPS targets...])
function(corvane_folder_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    corvane_folder_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        if(CORVANE_FUZZ)
            target_compile_options(${name} PRIVATE ${CORVANE_FUZZ_FLAGS})
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
    add_library(corvane::${name} ALIAS ${name})
endfunction()
