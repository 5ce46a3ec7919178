# kyr_module(): how a module folder declares itself.
#
#   kyr_module(NAME
#     SOURCES file.cpp ...         the module's sources, relative to its folder
#     DEPENDS kyr_<module> ...     modules it builds on (their headers and code)
#     PACKAGES target ...          external packages (imported targets, e.g. PkgConfig::PNG)
#     PKGCONFIG name ...           their pkg-config names, for the installed kyr.pc
#     TESTS name ...               tests/<TEST_DIR>/<name>_test.cpp, one executable each
#     TEST_DIR dir                 default: the folder's path below the project
#     FUZZ name ...                fuzz/<name>_fuzz.cpp, libFuzzer targets (KYR_BUILD_FUZZ)
#     INIT function INIT_HEADER h  start-up work run when the shared library loads)
#
# The module becomes the static library kyr_<NAME> (position-independent). Tests and fuzz
# targets link it, so a module builds and tests without the others; the shared library
# libkyr.so links the module's objects (kyr_<NAME>_obj), which carry the module's link
# requirements. Modules are taken in the order they were declared, which is also the
# order of their start-up work. Public headers are the folder's KYR_*.h files;
# files under internal/ or sys/ stay private.
include_guard(GLOBAL)

set_property(GLOBAL PROPERTY KYR_MODULES "")
set_property(GLOBAL PROPERTY KYR_INCLUDE_DIRS "")
set_property(GLOBAL PROPERTY KYR_PUBLIC_HEADERS "")
set_property(GLOBAL PROPERTY KYR_PKGCONFIG_REQUIRES "")
set_property(GLOBAL PROPERTY KYR_INIT_FUNCTIONS "")
set_property(GLOBAL PROPERTY KYR_INIT_HEADERS "")

function(kyr_module name)
  cmake_parse_arguments(PARSE_ARGV 1 M "" "TEST_DIR;INIT;INIT_HEADER"
                        "SOURCES;DEPENDS;PACKAGES;PKGCONFIG;TESTS;FUZZ")
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kyr_module(${name}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
  set(target kyr_${name})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/KYR_*.h)

  if(M_SOURCES)
    # The sources compile once, as kyr_<NAME>_obj; the archive kyr_<NAME> holds those
    # objects and links the archives of the modules below it.
    set(dep_objects "")
    foreach(dep ${M_DEPENDS})
      list(APPEND dep_objects ${dep}_obj)
    endforeach()
    add_library(${target}_obj OBJECT ${M_SOURCES})
    target_include_directories(${target}_obj PUBLIC $<BUILD_INTERFACE:${dir}>)
    # Internals of the modules below are reached by path ("runtime/internal/assert.h").
    target_include_directories(${target}_obj PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_obj PUBLIC ${dep_objects} ${M_PACKAGES})
    add_library(${target} STATIC $<TARGET_OBJECTS:${target}_obj>)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${dir}>)
    target_link_libraries(${target} PUBLIC ${M_DEPENDS} ${M_PACKAGES})
  else()
    # A module of headers only (for now).
    add_library(${target}_obj INTERFACE)
    add_library(${target} INTERFACE)
    foreach(t ${target} ${target}_obj)
      target_include_directories(${t} INTERFACE $<BUILD_INTERFACE:${dir}>)
    endforeach()
    set(dep_objects "")
    foreach(dep ${M_DEPENDS})
      list(APPEND dep_objects ${dep}_obj)
    endforeach()
    target_link_libraries(${target}_obj INTERFACE ${dep_objects} ${M_PACKAGES})
    target_link_libraries(${target} INTERFACE ${M_DEPENDS} ${M_PACKAGES})
  endif()

  set_property(GLOBAL APPEND PROPERTY KYR_MODULES ${target})
  set_property(GLOBAL APPEND PROPERTY KYR_INCLUDE_DIRS ${dir})
  set_property(GLOBAL APPEND PROPERTY KYR_PUBLIC_HEADERS ${headers})
  set_property(GLOBAL APPEND PROPERTY KYR_PKGCONFIG_REQUIRES ${M_PKGCONFIG})
  if(M_INIT)
    set_property(GLOBAL APPEND PROPERTY KYR_INIT_FUNCTIONS ${M_INIT})
    set_property(GLOBAL APPEND PROPERTY KYR_INIT_HEADERS ${M_INIT_HEADER})
  endif()

  if(NOT M_TEST_DIR)
    set(M_TEST_DIR ${folder})
  endif()
  if(KYR_BUILD_TESTS)
    foreach(test ${M_TESTS})
      kyr_add_test(${target} ${M_TEST_DIR} ${test})
    endforeach()
  endif()
  if(KYR_BUILD_FUZZ)
    foreach(fuzz ${M_FUZZ})
      kyr_add_fuzz_target(${target} ${M_TEST_DIR} ${fuzz})
    endforeach()
  endif()
endfunction()

# tests/<dir>/<name>_test.cpp becomes the executable <dir>_<name>_test (slashes as "_"),
# linked against the module's archive and the test support library.
function(kyr_add_test module dir name)
  string(REPLACE "/" "_" prefix ${dir})
  set(target ${prefix}_${name}_test)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/${dir}/${name}_test.cpp)
  # Tests may include a module's internals by path ("streams/internal/...").
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${module} kyr_testsupport GTest::gmock
                                          GTest::gtest_main)
  # Data files of the tests (tests/data) are found from the test programs themselves.
  target_compile_definitions(${target} PRIVATE KYR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
endfunction()

# fuzz/<name>_fuzz.cpp becomes a libFuzzer program linked against the module's archive.
# Reference models shared with the tests are found in tests/<dir>/.
function(kyr_add_fuzz_target module dir name)
  set(target ${name}_fuzz)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/${dir}
                                               ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${module})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endfunction()

# kyr_plugin(NAME SOURCES file.cpp ... [INCLUDES kyr_<module> ...] [PACKAGES target ...]): a
# back-end that libkyr.so loads at run time (runtime/sys/plugin.h), built as
# libkyr_NAME.so in lib/kyr/ beside libkyr.so, and installed likewise. It sees the headers
# of the modules named in INCLUDES but links none of their code: it talks to the library
# through the interface the library hands it.
function(kyr_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 P "" "" "SOURCES;INCLUDES;PACKAGES")
  set(target kyr_plugin_${name})
  add_library(${target} MODULE ${P_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME kyr_${name}
                                             LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/kyr)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  foreach(module ${P_INCLUDES})
    target_include_directories(${target}
                               PRIVATE $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_link_libraries(${target} PRIVATE ${P_PACKAGES})
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kyr)
endfunction()
