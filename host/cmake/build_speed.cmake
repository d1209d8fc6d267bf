# How the host builds fast: line tables only, the gold linker, and the core compiled in batches with its heaviest
# files on their own. Included by CMakeLists.txt right after project(); nothing here changes what is built.

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
# Line tables only (-g1): backtraces keep their files and lines, and the Boost.Beast files compile about a third
# faster than with full debug information. A value set by hand is kept.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS_RELWITHDEBINFO STREQUAL "-O2 -g -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "Flags of the RelWithDebInfo build" FORCE)
endif()

# The gold linker links the programs in half the time of the default one (they carry the whole page, its 3D model
# included).
include(CheckLinkerFlag)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  check_linker_flag(CXX -fuse-ld=gold ZELMO_LINKER_GOLD)
  if(ZELMO_LINKER_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

# The core compiles in batches of a dozen files each: its files share Boost.Asio and Beast, whose templates are then
# parsed and instantiated once a batch instead of once a file, which takes a first build from about 690 to 220 s of
# CPU. (A precompiled header of those libraries was tried and made it slower: 235 MB, loaded by every batch.) Turn
# it off (-DZELMO_BATCHED_BUILD=OFF) while editing one file over and over.
option(ZELMO_BATCHED_BUILD "Compile the core in batches of files (a unity build)" ON)

# Takes the heavy files out of the list named by sources_var into an object library of their own (with the core's
# options, from zelmo_core_options) and puts that library's objects back in their place.
function(zelmo_split_solo_sources sources_var)
  if(NOT ZELMO_BATCHED_BUILD)
    return()
  endif()
  # Files that compile on their own, heaviest first. The heavy ones would hold a batch up at the build's end; ninja
  # starts jobs in the order the targets are defined, so this library comes before the batches. run.cpp and
  # app_config.cpp call into what only the programs link (their build settings, the embedded page): on their own, a
  # tool that links the core without them never pulls them in.
  set(ZELMO_SOLO_SOURCES src/shell/serve_seam.cpp src/vnc/bridge_task.cpp src/shell/serve_transport.cpp
    src/network/host_inspector.cpp src/app/run.cpp src/shell/app_config.cpp)
  list(TRANSFORM ZELMO_SOLO_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/")
  set(sources ${${sources_var}})
  list(REMOVE_ITEM sources ${ZELMO_SOLO_SOURCES})
  add_library(zelmo_core_solo OBJECT ${ZELMO_SOLO_SOURCES})
  zelmo_core_options(zelmo_core_solo)
  list(APPEND sources $<TARGET_OBJECTS:zelmo_core_solo>)
  set(${sources_var} ${sources} PARENT_SCOPE)
endfunction()

# Compiles the target in batches.
function(zelmo_batch_core target)
  if(NOT ZELMO_BATCHED_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  # The solo files are the build's longest jobs: the batches yield the processor to them, so that they are not what
  # the build waits for at its end.
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER nice -n 4 ${CMAKE_CXX_COMPILER_LAUNCHER})
  # GCC takes a batch's later files for headers and then warns on every coroutine frame that holds a type of the
  # file's own unnamed namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
