# The Windows packages: the program folder that the portable zip holds and
# the installer installs. quillet.exe and fxtconv.exe, the DLLs that they and
# the two plugins import (followed through objdump's import lists; the
# system's own DLLs stay out), platforms/qwindows.dll, the style plugin,
# "FONTS.dtf", the licence and a short read-me. The program keeps
# "QUILLET.ini" beside itself, so the installer installs per user, into a
# folder the user may write.
#   cpack -G ZIP    the portable zip (scripts/package-windows.sh)
#   cpack -G NSIS   the installer, when makensis is there
if(NOT QUILLET_WITH_QT)
  return() # the programs without Qt have no window to package
endif()

include(${CMAKE_CURRENT_LIST_DIR}/QuilletMingwRuntime.cmake)
quillet_mingw_runtime_dlls(runtime_dlls)
set(dll_dirs)
foreach(dll ${runtime_dlls})
  get_filename_component(folder ${dll} DIRECTORY)
  list(APPEND dll_dirs ${folder})
endforeach()

install(TARGETS quillet fxtconv RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES ${CMAKE_SOURCE_DIR}/data/FONTS.dtf DESTINATION .)
# Text files as Windows' own editors show them.
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/package/LICENSE.txt NEWLINE_STYLE WIN32)
configure_file(${CMAKE_SOURCE_DIR}/data/windows/README.txt ${CMAKE_BINARY_DIR}/package/README.txt
    @ONLY NEWLINE_STYLE WIN32)
install(FILES ${CMAKE_BINARY_DIR}/package/LICENSE.txt ${CMAKE_BINARY_DIR}/package/README.txt DESTINATION .)

# The DLLs, found beside Qt's own and the compiler's; stripped, with the
# plugins, when the install strips (as CPack's does).
install(CODE "
  cmake_policy(VERSION 3.20)
  include(\"${CMAKE_CURRENT_LIST_DIR}/QuilletDllClosure.cmake\")
  set(strip)
  if(CMAKE_INSTALL_DO_STRIP)
    set(strip STRIP \"${CMAKE_STRIP}\")
    foreach(plugin platforms/$<TARGET_FILE_NAME:Qt6::QWindowsIntegrationPlugin>
                   styles/$<TARGET_FILE_NAME:Qt6::QWindowsVistaStylePlugin>)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${CMAKE_INSTALL_PREFIX}/\${plugin}\")
    endforeach()
  endif()
  quillet_install_dll_closure(OBJDUMP \"${CMAKE_OBJDUMP}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\" \${strip}
      BINARIES \"$<TARGET_FILE:quillet>\" \"$<TARGET_FILE:fxtconv>\"
               \"$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>\" \"$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>\"
      FOLDERS \"$<TARGET_FILE_DIR:Qt6::Core>\" \"$<JOIN:${dll_dirs},\" \">\")
")

set(CPACK_PACKAGE_NAME Quillet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillet")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for the Cyrillic game texts of FXT files")
set(CPACK_PACKAGE_FILE_NAME "quillet-${PROJECT_VERSION}-windows-x64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Quillet")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Quillet")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/package/LICENSE.txt)
set(CPACK_STRIP_FILES ON)
# The installer: our own script (cmake/NSIS.template.in), per user, with a
# Start-menu entry and an uninstaller that removes what the program wrote.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_NSIS_PACKAGE_NAME "Quillet (Rus)")
set(CPACK_NSIS_DISPLAY_NAME "Quillet (Rus)")
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/data/icons/quillet.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/data/icons/quillet.ico)
include(CPack)
