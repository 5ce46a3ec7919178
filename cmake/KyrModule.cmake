# kyr_module(): how a module folder declares itself.
#
#   kyr_module(NAME
#     SOURCES file.cpp ...         the module's sources, relative to its folder
#     DEPENDS kyr_<module> ...     modules it builds on, declared before it
#     PACKAGES name ...            external packages by pkg-config name, each listed in
#                                  cmake/external-packages.txt
#     TEST_DIR dir                 its tests, tests/<dir>/*_test.cpp (default: the folder's
#                                  path below the project), one executable each
#     FUZZ name ...                fuzz/<name>_fuzz.cpp, libFuzzer targets (KYR_BUILD_FUZZ)
#     INIT function)               start-up work run when the shared library loads,
#                                  declared in <folder>/internal/init.h (a detail function)
#
# The module becomes the static library kyr_<NAME> (position-independent). Tests and fuzz
# targets link it, so a module builds and tests without the others; the shared library
# libkyr.so links the module's objects (kyr_<NAME>_obj), which carry the module's link
# requirements. Modules are taken in the order they were declared, which is also the
# order of their start-up work; a module may only depend on modules declared before it,
# so that order always follows the dependencies. Public headers are the folder's KYR_*.h
# files; files under internal/ or sys/ stay private.
include_guard(GLOBAL)

set_property(GLOBAL PROPERTY KYR_MODULES "")
set_property(GLOBAL PROPERTY KYR_INCLUDE_DIRS "")
set_property(GLOBAL PROPERTY KYR_PUBLIC_HEADERS "")
set_property(GLOBAL PROPERTY KYR_PKGCONFIG_REQUIRES "")
set_property(GLOBAL PROPERTY KYR_INIT_FUNCTIONS "")
set_property(GLOBAL PROPERTY KYR_INIT_HEADERS "")

# The external packages: pkg-config name and Debian package, one line each.
set(KYR_EXTERNAL_PACKAGES_FILE ${CMAKE_CURRENT_LIST_DIR}/external-packages.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                            ${KYR_EXTERNAL_PACKAGES_FILE})
file(STRINGS ${KYR_EXTERNAL_PACKAGES_FILE} lines REGEX "^[^#]")
set(KYR_EXTERNAL_PACKAGES "")
foreach(line ${lines})
  if(line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)")
    list(APPEND KYR_EXTERNAL_PACKAGES ${CMAKE_MATCH_1})
  endif()
endforeach()

# kyr_external_package(NAME VAR): the imported target of the external package with the
# pkg-config name NAME (kyrpkg::NAME), looked up once for the whole build, in VAR.
function(kyr_external_package name var)
  if(NOT name IN_LIST KYR_EXTERNAL_PACKAGES)
    message(FATAL_ERROR "external package ${name} is not listed in ${KYR_EXTERNAL_PACKAGES_FILE}")
  endif()
  if(NOT TARGET kyrpkg::${name})
    find_package(PkgConfig REQUIRED)
    string(MAKE_C_IDENTIFIER "KYR_PKG_${name}" prefix)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${name})
    if(${prefix}_FOUND)
      add_library(kyrpkg::${name} ALIAS PkgConfig::${prefix})
    else()
      # Some Debian development packages ship no pkg-config file (libcups2-dev): such a
      # package is the plain library lib<name> with its headers in the standard places,
      # and the installed kyr.pc names it in Libs.private instead of Requires.private.
      find_library(${prefix}_LIBRARY ${name})
      if(NOT ${prefix}_LIBRARY)
        message(FATAL_ERROR "external package ${name}: neither ${name}.pc nor lib${name} "
                            "found; scripts/setup.sh installs it")
      endif()
      add_library(kyrpkg::${name} INTERFACE IMPORTED GLOBAL)
      target_link_libraries(kyrpkg::${name} INTERFACE ${${prefix}_LIBRARY})
      set_property(GLOBAL APPEND PROPERTY KYR_PLAIN_LIBRARIES ${name})
    endif()
  endif()
  set(${var} kyrpkg::${name} PARENT_SCOPE)
endfunction()

# The imported targets of a list of external packages, in VAR.
function(kyr_external_packages var)
  set(targets "")
  foreach(name ${ARGN})
    kyr_external_package(${name} target)
    list(APPEND targets ${target})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

function(kyr_module name)
  cmake_parse_arguments(PARSE_ARGV 1 M "" "TEST_DIR;INIT" "SOURCES;DEPENDS;PACKAGES;FUZZ")
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kyr_module(${name}): unknown arguments ${M_UNPARSED_ARGUMENTS}"
                        " (tests are found as tests/<folder>/*_test.cpp, packages named by"
                        " their pkg-config name in PACKAGES)")
  endif()
  set(target kyr_${name})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/KYR_*.h)
  # Declaration order is start-up order: what a module builds on must come first.
  get_property(declared GLOBAL PROPERTY KYR_MODULES)
  foreach(dep ${M_DEPENDS})
    if(NOT dep IN_LIST declared)
      message(FATAL_ERROR "kyr_module(${name}): ${dep} in DEPENDS is not declared before it; "
                          "add its folder before ${folder} in the top CMakeLists.txt")
    endif()
  endforeach()
  set(packages "")
  kyr_external_packages(packages ${M_PACKAGES})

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
    target_link_libraries(${target}_obj PUBLIC ${dep_objects} ${packages})
    add_library(${target} STATIC $<TARGET_OBJECTS:${target}_obj>)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${dir}>)
    target_link_libraries(${target} PUBLIC ${M_DEPENDS} ${packages})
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
    target_link_libraries(${target}_obj INTERFACE ${dep_objects} ${packages})
    target_link_libraries(${target} INTERFACE ${M_DEPENDS} ${packages})
  endif()

  set_property(GLOBAL APPEND PROPERTY KYR_MODULES ${target})
  set_property(GLOBAL APPEND PROPERTY KYR_INCLUDE_DIRS ${dir})
  set_property(GLOBAL APPEND PROPERTY KYR_PUBLIC_HEADERS ${headers})
  set_property(GLOBAL APPEND PROPERTY KYR_PKGCONFIG_REQUIRES ${M_PACKAGES})
  if(M_INIT)
    set_property(GLOBAL APPEND PROPERTY KYR_INIT_FUNCTIONS ${M_INIT})
    set_property(GLOBAL APPEND PROPERTY KYR_INIT_HEADERS ${folder}/internal/init.h)
  endif()

  if(NOT M_TEST_DIR)
    set(M_TEST_DIR ${folder})
  endif()
  if(KYR_BUILD_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${M_TEST_DIR}/*_test.cpp)
    foreach(test ${tests})
      get_filename_component(test ${test} NAME_WE)
      string(REGEX REPLACE "_test$" "" test ${test})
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

# kyr_plugin(NAME SOURCES file.cpp ... [INCLUDES kyr_<module> ...] [PACKAGES name ...]): a
# back-end that libkyr.so loads at run time (runtime/sys/plugin.h), built as
# libkyr_NAME.so in lib/kyr/ beside libkyr.so, and installed likewise. It sees the headers
# of the modules named in INCLUDES but links none of their code: it talks to the library
# through the interface the library hands it. Its packages (pkg-config names, listed in
# cmake/external-packages.txt) stay out of the library's package files.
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
  kyr_external_packages(packages ${P_PACKAGES})
  target_link_libraries(${target} PRIVATE ${packages})
  # Installed in <libdir>/kyr, it finds the libraries of its prefix one folder up.
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kyr COMPONENT runtime)
endfunction()
