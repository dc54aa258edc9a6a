# Build settings shared by every target of the suite.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_compile_options(-Wall -Wextra)

# Optimised builds put each function in a section of its own, so that a
# program's link can place the code a run executes together (see qvrun's).
set(SUITE_FUNCTION_SECTIONS OFF)
if(NOT SUITE_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  add_compile_options(-ffunction-sections)
  set(SUITE_FUNCTION_SECTIONS ON)
endif()

# The debug information of the optimised build with it is kept compressed:
# uncompressed it made the build tree several times larger (a test program of
# the refinement is a quarter of a gigabyte).
if(NOT SUITE_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  add_compile_options(-gz)
  add_link_options(-gz)
endif()

# Programs and tests are linked by lld where it is installed: it links the
# large test programs, compressing their debug information on all cores,
# several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" SUITE_HAVE_LLD)
if(SUITE_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Bounds of the library's bounded arrays are checked in debug and sanitizer builds.
if(SUITE_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_definitions(LATX_BOUNDS_CHECK=1)
endif()

if(SUITE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Position-dependent executables: the sanitizers' static data then needs no
  # run-time relocations, which would make every test program a third larger.
  add_link_options(-fsanitize=address,undefined -no-pie)
  # Line tables only, compressed: the sanitizers' reports keep their file and
  # line. The undefined-behaviour checks of null pointers, alignment and pointer
  # arithmetic are left out: they sit on nearly every access and their records
  # made each test program several hundred megabytes; a null or stray pointer
  # that is read or written is still caught by the address sanitizer.
  add_compile_options(-g1 -gz -fno-sanitize=null,alignment,pointer-overflow)
  add_link_options(-gz)
endif()

# suite_add_library(<target> [DEPS <targets>...])
# A static library from every .cpp of the calling folder (not its tests/).
function(suite_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# suite_add_tests(<target> DEPS <targets>... [ENVIRONMENT <VAR=value>...] [PROGRAMS_ON_PATH])
# One GoogleTest executable from every .cpp of the calling folder's tests/;
# fixtures are found through the SUITE_TEST_DATA definition (tests/data/).
function(suite_add_tests target)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "PROGRAMS_ON_PATH" "" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} platform_testing GTest::gtest GTest::gtest_main)
  # In the optimised build the tests' own sources are compiled for a quicker
  # build, with line tables for their reports; the code they test, in its
  # libraries and programs, keeps the build's optimisation.
  if(SUITE_FUNCTION_SECTIONS)
    target_compile_options(${target} PRIVATE -O1 -g1)
  endif()
  target_compile_definitions(${target} PRIVATE
    SUITE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${target}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
  # The environment of the discovered tests, set after their discovery: the
  # discovery's own PROPERTIES would split a list of variables into properties.
  # With PROGRAMS_ON_PATH, the programs of the suite that the tests start by
  # name are found on their PATH, in the build tree's bin folder (elsewhere a
  # test that chooses every command does not start the real programs).
  set(properties "")
  if(ARG_PROGRAMS_ON_PATH)
    string(APPEND properties " ENVIRONMENT_MODIFICATION \"PATH=path_list_prepend:${SUITE_BUILD_BIN_DIR}\"")
  endif()
  if(ARG_ENVIRONMENT)
    string(APPEND properties " ENVIRONMENT \"${ARG_ENVIRONMENT}\"")
  endif()
  if(properties)
    set(environment_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
    file(WRITE "${environment_file}"
         "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES${properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_file}")
  endif()
endfunction()

# The install's layout (GNUInstallDirs): the programs in bin, the suite's data
# in share/quarvel. A build tree has the same layout at its top: its programs
# in bin (cmake/install.cmake), its copy of the data in share/quarvel, where the
# programs find it as the installed ones find theirs.
include(GNUInstallDirs)
set(SUITE_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/quarvel")
set(SUITE_BUILD_BIN_DIR "${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}")
set(SUITE_BUILD_DATA_DIR "${CMAKE_BINARY_DIR}/share/quarvel")
# The data folder as the programs reach it from their own folder.
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY "/prefix" OUTPUT_VARIABLE suite_bin_full)
cmake_path(ABSOLUTE_PATH SUITE_INSTALL_DATADIR BASE_DIRECTORY "/prefix" OUTPUT_VARIABLE suite_data_full)
cmake_path(RELATIVE_PATH suite_data_full BASE_DIRECTORY "${suite_bin_full}" OUTPUT_VARIABLE SUITE_DATA_FROM_BIN)
