# Shared build settings for every Vesk TD target.

option(VESK_UNITY "Compile each library and test program in unity batches" ON)
set(VESK_UNITY_BATCH 8 CACHE STRING "Average number of sources in one unity batch")
# Off: with unity batches a precompiled header costs more than it saves (one
# 130 MB header per target to build, store and hash, for a handful of
# sources). Measured on core and exchange with their tests, cold:
# 287 CPU-s with it, 209 without.
option(VESK_PCH "Precompiled headers for the targets that ask for them" OFF)

# ccache, keyed independently of the clone's folder: paths under the source
# root are hashed relative to it, the working directory is not hashed, and
# -ffile-prefix-map (below) takes the folder out of debug info and __FILE__.
# The settings travel with the launcher, so every build of this tree uses
# them whoever runs it and whatever their ccache.conf says about them.
find_program(CCACHE_PROGRAM ccache)
find_program(ENV_PROGRAM env)
if(CCACHE_PROGRAM AND ENV_PROGRAM)
  set(launcher ${ENV_PROGRAM} CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=15G
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,locale
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

add_compile_options(-Wall -Wextra -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
# Qt's emit/signals/slots keywords clash with oneTBB's headers.
add_compile_definitions(QT_NO_KEYWORDS GL_GLEXT_PROTOTYPES)

if(VESK_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (scripts/fuzz.sh sets it)")
  endif()
  # Libraries get libFuzzer's coverage without its main; the targets link it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # lld links the instrumented test programs with about a third of the
  # processor time of the default linker (only here: GCC's link-time
  # optimisation of release builds needs the default one).
  find_program(VESK_LLD ld.lld)
  if(VESK_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Link-time optimisation for release builds (the program and the benchmarks),
# so small helpers defined in .cpp files inline across files.
# (Checked only where a release build can happen: the check costs seconds.)
include(CheckIPOSupported)
if(NOT DEFINED VESK_IPO_SUPPORTED AND (CMAKE_CONFIGURATION_TYPES OR CMAKE_BUILD_TYPE STREQUAL "Release"))
  check_ipo_supported(RESULT ipo_supported OUTPUT ipo_output LANGUAGES C CXX)
  set(VESK_IPO_SUPPORTED ${ipo_supported} CACHE INTERNAL "Link-time optimisation works")
  if(NOT ipo_supported)
    message(STATUS "No link-time optimisation: ${ipo_output}")
  endif()
endif()
if(VESK_IPO_SUPPORTED)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  # GCC 12 reruns these two checks on code inlined across files at link
  # time and reports sizes the code cannot reach (QHash's span table, string
  # concatenation of shader sources); the compile-time checks stay on.
  add_link_options("$<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release>>:-Wno-alloc-size-larger-than;-Wno-stringop-overread>")
endif()

# vesk_unity_build(<target>)
# With VESK_UNITY, compiles the target's .cpp files in batches: each batch is
# a generated source in the build tree that includes its members by their
# path from the source root ("core/Stream.cpp"), so the generated text, and
# with it the compiler cache key, is the same in every clone. Batches are cut
# where a member's name hashes to a boundary, so adding or removing a file
# changes only its own batch. Files with compile settings of their own
# (COMPILE_DEFINITIONS, COMPILE_OPTIONS, ...) or SKIP_UNITY_BUILD_INCLUSION
# are compiled alone. The target property VESK_UNITY_BATCH, when set, takes
# the place of the variable of that name. Runs at the end of the calling folder's CMakeLists.txt,
# after its set_source_files_properties calls.
function(vesk_unity_build target)
  # A deferred call reads its arguments when it runs: pass the name as text.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _vesk_unity_build [[${target}]])")
endfunction()

function(_vesk_unity_build target)
  if(NOT VESK_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(members)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE)
    if(NOT path MATCHES "\\.cpp$")
      continue()
    endif()
    set(alone FALSE)
    foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
                     INCLUDE_DIRECTORIES HEADER_FILE_ONLY)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(alone TRUE)
      endif()
    endforeach()
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(NOT alone AND NOT relative MATCHES "^\\.\\.")
      list(APPEND members ${relative})
    endif()
  endforeach()
  list(SORT members)
  list(LENGTH members count)
  if(count LESS 2)
    return()
  endif()

  # A target may ask for batches of another size (test programs do).
  get_target_property(batch_size ${target} VESK_UNITY_BATCH)
  if(NOT batch_size)
    set(batch_size ${VESK_UNITY_BATCH})
  endif()
  math(EXPR half "(${batch_size} + 1) / 2")
  math(EXPR most "${batch_size} * 2")
  set(batch 0)
  set(size 0)
  set(text "")
  set(unity_sources)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  list(GET members -1 last)
  foreach(member IN LISTS members)
    string(APPEND text "#include \"${member}\"\n")
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${member} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR size "${size} + 1")
    string(MD5 hash ${member})
    string(SUBSTRING ${hash} 0 6 hash)
    math(EXPR hash "0x${hash} % ${half}")
    if((size GREATER_EQUAL half AND hash EQUAL 0) OR size GREATER_EQUAL most OR member STREQUAL last)
      set(unity ${dir}/unity_${batch}.cpp)
      file(CONFIGURE OUTPUT ${unity} CONTENT "// Generated by cmake/VeskBuild.cmake.\n${text}" @ONLY)
      list(APPEND unity_sources ${unity})
      math(EXPR batch "${batch} + 1")
      set(size 0)
      set(text "")
    endif()
  endforeach()
  # Batches left over from a larger file list would be stale: remove them.
  file(GLOB stale ${dir}/unity_*.cpp)
  list(REMOVE_ITEM stale ${unity_sources})
  if(stale)
    file(REMOVE ${stale})
  endif()
  target_sources(${target} PRIVATE ${unity_sources})
  # GCC warns about a class using a type of an anonymous namespace when the
  # class is in an included file, as a header's would be; in a batch that is
  # every member but the file's own rules are those of a .cpp.
  set_source_files_properties(${unity_sources} PROPERTIES SKIP_AUTOGEN ON COMPILE_OPTIONS -Wno-subobject-linkage)
endfunction()

# vesk_add_library(<name> [DEPS ...] [PCH])
# Builds a static library from every .cpp in the folder (not recursing into
# sub-folders, which hold their own libraries).
function(vesk_add_library name)
  cmake_parse_arguments(ARG "PCH" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_PCH AND VESK_PCH)
    # Named from the source root, not by absolute path, so the generated
    # header is the same in every clone.
    target_precompile_headers(${name} PRIVATE [["cmake/pch_qt.h"]])
  endif()
  vesk_unity_build(${name})
endfunction()

# vesk_write_layers(<file>)
# Writes every library and program of the tree (tests, benchmarks and fuzz
# targets left out), one line each: the target, its folder from the source
# root and the targets of the tree it links directly. scripts/check-layers.py
# checks the layer table of docs/ARCHITECTURE.md against it. Call it at the
# end of the top-level CMakeLists.txt, once every folder is added.
function(vesk_write_layers file)
  set(folders ${PROJECT_SOURCE_DIR})
  set(targets)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
    if(relative MATCHES "^(tests|bench|fuzz)(/|$)")
      continue()
    endif()
    get_property(built DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS built)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        list(APPEND targets ${target})
        set(folder_of_${target} ${relative})
      endif()
    endforeach()
  endwhile()
  set(text "# Generated by cmake/VeskBuild.cmake: target, folder, the tree's targets it links.\n")
  foreach(target IN LISTS targets)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(line "${target} ${folder_of_${target}}/")
    foreach(link IN LISTS links)
      if(link IN_LIST targets)
        string(APPEND line " ${link}")
      endif()
    endforeach()
    string(APPEND text "${line}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()
