# Compiler settings shared by every target of the tree.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_compile_options(-Wall -Wextra)

# Each target's sources are compiled a batch at a time, as one translation
# unit: the Qt, GoogleTest and library headers and the templates they
# instantiate are compiled once a batch rather than once a file, which makes
# a clean build several times cheaper. So no two sources of one target may
# define the same file-local name.
option(LUMORA_UNITY "Compile each target's sources in batches (unity build)" ON)
if(LUMORA_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()

# lld links the many test, benchmark and fuzz programs about three times
# faster than the default linker.
find_program(LUMORA_LLD ld.lld)
if(LUMORA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(LUMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(LUMORA_COVERAGE_OPTIONS -fsanitize=fuzzer-no-link,address,undefined
    -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage-ignore.txt)
if(LUMORA_FUZZ)
  add_compile_options(${LUMORA_COVERAGE_OPTIONS} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzzers' coverage is counted in the code they reach: the libraries and
# the fuzz targets. A folder of programs that no fuzzer links (the tests, the
# benchmarks) leaves it out, and is compiled much as without it.
function(lumora_without_coverage)
  if(LUMORA_FUZZ)
    get_directory_property(_options COMPILE_OPTIONS)
    list(REMOVE_ITEM _options ${LUMORA_COVERAGE_OPTIONS})
    if(LUMORA_SANITIZE)
      list(APPEND _options -fsanitize=address,undefined)
    endif()
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_options}")
  endif()
endfunction()

# The test tree links its hundred-odd programs against shared libraries: a
# link then resolves names instead of copying the whole program into each.
option(LUMORA_SHARED "Build the subsystem libraries as shared libraries" OFF)

# The sources that the fuzzers' coverage leaves out (the "src:" lines of
# fuzz/coverage-ignore.txt) are compiled on their own: the list names the
# file compiled, and in a batch that is the batch's file.
function(lumora_apart_from_batches sources)
  if(NOT LUMORA_FUZZ OR NOT LUMORA_UNITY)
    return()
  endif()
  file(STRINGS "${PROJECT_SOURCE_DIR}/fuzz/coverage-ignore.txt" _lines REGEX "^src:")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "^src:" "" _glob "${_line}")
    string(REPLACE "." "\\." _pattern "${_glob}")
    string(REPLACE "*" ".*" _pattern "${_pattern}")
    foreach(_source IN LISTS sources)
      if(_source MATCHES "^${_pattern}$")
        set_source_files_properties("${_source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# Adds a library for one subsystem folder. Sources are every .cpp below the
# folder, so a new unit needs no edit here.
function(lumora_library name folder)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  lumora_apart_from_batches("${_sources}")
  if(LUMORA_SHARED)
    add_library(${name} SHARED ${_sources})
  else()
    add_library(${name} STATIC ${_sources})
  endif()
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  # moc reads the folder's own headers only: it need not wait for the
  # libraries this one links to be built, and the libraries' sources are
  # compiled side by side rather than one library after another.
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF)
endfunction()

# Precompiled headers, one for each group of targets compiled with the same
# options (the libraries, the programs without the fuzzers' coverage, the
# fuzz targets): the first target of a group compiles it, with the headers
# named after GROUP, and the others reuse it.
#   lumora_pch(TARGET GROUP [HEADERS...])
# A precompiled header keeps the macros its compile defined, so the first
# target of a group defines none that another tests (its own _EXPORTS name
# and the like stay defined in the others; no source tests them). A macro a
# later target defines beyond the first's is defined for it as usual.
function(lumora_pch target group)
  get_property(_first GLOBAL PROPERTY LUMORA_PCH_${group})
  if(_first)
    target_precompile_headers(${target} REUSE_FROM ${_first})
  else()
    set_property(GLOBAL PROPERTY LUMORA_PCH_${group} ${target})
    target_precompile_headers(${target} PRIVATE
      <QString> <QByteArray> <QList> <QImage> <QPainter> <QColor> <QFont>
      <vector> <memory> <string> <cstdint> <cmath> ${ARGN})
  endif()
endfunction()
