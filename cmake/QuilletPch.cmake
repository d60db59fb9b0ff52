# Precompiled headers, for builds without a compiler cache (CI). With
# QUILLET_PCH=ON (or the environment variable QUILLET_PCH=ON at the first
# configure) every target of at least QUILLET_PCH_MIN_SOURCES C++ files
# precompiles the headers of cmake/pch/: for a widgets target the standard
# and Qt headers and, under tests/, GoogleTest, which are most of the
# compile time of each of its files (see cmake/pch/common.h for the others).
# Off by default: ccache does not cache files built with a precompiled header,
# and a build without one shows a missing #include.
set(QUILLET_PCH_DEFAULT OFF)
if(DEFINED ENV{QUILLET_PCH})
  set(QUILLET_PCH_DEFAULT $ENV{QUILLET_PCH})
endif()
option(QUILLET_PCH "Precompile the common headers of each larger target (for builds without ccache)" ${QUILLET_PCH_DEFAULT})
set(QUILLET_PCH_MIN_SOURCES 8 CACHE STRING "Targets with at least this many C++ files get a precompiled header")

function(quillet_precompile_headers_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS QUILLET_PCH_MIN_SOURCES)
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(source_dir MATCHES "^${CMAKE_SOURCE_DIR}/tests(/|$)")
      target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/tests.h)
    else()
      target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/common.h)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    quillet_precompile_headers_in(${subdir})
  endforeach()
endfunction()

if(QUILLET_PCH)
  quillet_precompile_headers_in(${CMAKE_SOURCE_DIR})
endif()
