# Install rules, the install layout the program is built for, and the Debian
# package. A program built with QUILLET_INSTALLED_LAYOUT=ON keeps its settings
# in the user's settings folder and reads the shipped "FONTS.dtf" from its data
# folder; only such a build can be installed or packaged.
include(GNUInstallDirs)

set(QUILLET_APP_ID "org.quillet.Quillet")
set(QUILLET_INSTALLED_DATA_FOLDER "${CMAKE_INSTALL_FULL_DATADIR}/quillet")
set(QUILLET_INSTALLED_DESKTOP_FILE "${CMAKE_INSTALL_FULL_DATADIR}/applications/${QUILLET_APP_ID}.desktop")
if(QUILLET_INSTALLED_LAYOUT)
  set(QUILLET_INSTALLED_LAYOUT_VALUE true)
else()
  set(QUILLET_INSTALLED_LAYOUT_VALUE false)
endif()

# "generated/installlayout.h" for the libraries that place the settings files
# and the association.
configure_file(${CMAKE_CURRENT_LIST_DIR}/installlayout.h.in
    ${CMAKE_BINARY_DIR}/generated/installlayout.h @ONLY)
# "generated/version.h": the version that --version prints.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
    ${CMAKE_BINARY_DIR}/generated/version.h @ONLY)
# "generated/programicon.h": the scalable icon for the association of a
# program that is not installed.
set(QUILLET_ICON_FILE ${CMAKE_SOURCE_DIR}/data/icons/hicolor/scalable/apps/${QUILLET_APP_ID}.svg)
file(READ ${QUILLET_ICON_FILE} QUILLET_ICON_SVG)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUILLET_ICON_FILE})
configure_file(${CMAKE_CURRENT_LIST_DIR}/programicon.h.in
    ${CMAKE_BINARY_DIR}/generated/programicon.h @ONLY)
add_library(quillet_layout INTERFACE)
target_include_directories(quillet_layout INTERFACE ${CMAKE_BINARY_DIR})

# The manual pages, compressed without a time stamp as Debian wants them.
find_program(QUILLET_GZIP gzip REQUIRED)
set(QUILLET_MAN_PAGES)
foreach(page fxtconv.1 quillet.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${QUILLET_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/data/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
      DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page}
      VERBATIM)
  list(APPEND QUILLET_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND ${QUILLET_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/data/debian/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/data/debian/changelog
    VERBATIM)
add_custom_target(quillet_install_data ALL
    DEPENDS ${QUILLET_MAN_PAGES} ${CMAKE_BINARY_DIR}/doc/changelog.gz)

# On Windows the program runs from its own folder wherever it is: the zip
# and the installer hold that folder.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/QuilletWindowsPackage.cmake)
  return()
endif()

if(NOT QUILLET_INSTALLED_LAYOUT)
  # Installed as it is, this program would look for "FONTS.dtf" beside itself
  # in the binary folder and fail to write its recent list there.
  install(CODE "message(FATAL_ERROR \"This build runs from its own folder; configure it with -DQUILLET_INSTALLED_LAYOUT=ON to install it.\")")
  return()
endif()

install(TARGETS quillet fxtconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/FONTS.dtf DESTINATION ${CMAKE_INSTALL_DATADIR}/quillet)
install(FILES ${CMAKE_SOURCE_DIR}/data/${QUILLET_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${QUILLET_APP_ID}.mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${QUILLET_APP_ID}.xml)
install(FILES ${CMAKE_SOURCE_DIR}/data/${QUILLET_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${QUILLET_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillet)

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillet maintainers")
set(CPACK_PACKAGE_CONTACT "Quillet maintainers <maintainers@users.noreply.c-seed-cdd8ec2e.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the Cyrillic game texts of FXT files")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# They read the file type and the desktop entry into the desktop's databases;
# the Russian dictionary is what spelling checks with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hunspell-ru")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillet (Rus) edits FXT files: plain-text tables of game texts, one key and
its text per line, for a game whose Russian font shows Cyrillic letters in
the glyph slots of ordinary 8-bit codes. On disk the texts are game codes;
in the editor they are read and typed as Cyrillic, converted both ways
through an editable 144-slot font map. The editor offers the game's text
tokens as you type, remembers recent files and saves every file exactly to
the byte.

The package also holds fxtconv, which decodes FXT files to UTF-8 text,
encodes them back and checks them from the command line.")
include(CPack)
