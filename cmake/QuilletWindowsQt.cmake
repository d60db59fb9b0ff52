# Qt for Windows in a cross-build: a Qt built with the same mingw-w64
# toolchain, given as its archive (unpacked once into the build folder) or as
# a folder, with the host's Qt tools (moc, rcc) of the same version. Qt's
# DLLs and plugins and the compiler's runtime DLLs are copied to the top of
# the build folder, beside the programs and tests, so that each of them
# starts there as it would from the portable package.
set(QUILLET_QT_WINDOWS_ARCHIVE "$ENV{QUILLET_QT_WINDOWS_ARCHIVE}" CACHE FILEPATH
    "Archive of Qt for Windows (qt6-mingw-*.tar.xz), unpacked into the build folder")
set(QUILLET_QT_WINDOWS_PREFIX "" CACHE PATH
    "Qt for Windows already unpacked (its bin/, lib/cmake/ and plugins/); overrides the archive")

if(QUILLET_QT_WINDOWS_PREFIX)
  set(qt_prefix ${QUILLET_QT_WINDOWS_PREFIX})
elseif(QUILLET_QT_WINDOWS_ARCHIVE)
  set(qt_prefix ${CMAKE_BINARY_DIR}/qt6-mingw)
  if(NOT EXISTS ${qt_prefix}/lib/cmake/Qt6/Qt6Config.cmake)
    message(STATUS "Unpacking ${QUILLET_QT_WINDOWS_ARCHIVE} into ${CMAKE_BINARY_DIR}")
    file(ARCHIVE_EXTRACT INPUT ${QUILLET_QT_WINDOWS_ARCHIVE} DESTINATION ${CMAKE_BINARY_DIR})
  endif()
  if(NOT EXISTS ${qt_prefix}/lib/cmake/Qt6/Qt6Config.cmake)
    message(FATAL_ERROR "${QUILLET_QT_WINDOWS_ARCHIVE} holds no qt6-mingw/lib/cmake/Qt6")
  endif()
else()
  message(FATAL_ERROR "A Windows build with Qt needs Qt for Windows: set QUILLET_QT_WINDOWS_ARCHIVE "
                      "(or the environment variable of that name) or QUILLET_QT_WINDOWS_PREFIX, "
                      "or configure with -DQUILLET_WITH_QT=OFF")
endif()
set(QUILLET_QT_WINDOWS_DIR ${qt_prefix} CACHE INTERNAL "The Qt for Windows in use")

list(APPEND CMAKE_FIND_ROOT_PATH ${qt_prefix})
list(APPEND CMAKE_PREFIX_PATH ${qt_prefix})
set(QT_HOST_PATH /usr CACHE PATH "The host's Qt 6 (moc, rcc)")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake CACHE PATH
    "The CMake packages of the host's Qt 6")

include(${CMAKE_CURRENT_LIST_DIR}/QuilletMingwRuntime.cmake)
file(GLOB qt_dlls ${qt_prefix}/bin/*.dll)
quillet_mingw_runtime_dlls(runtime_dlls)
file(COPY ${qt_dlls} ${runtime_dlls} DESTINATION ${CMAKE_BINARY_DIR})
file(COPY ${qt_prefix}/plugins/platforms ${qt_prefix}/plugins/styles DESTINATION ${CMAKE_BINARY_DIR})
