# The program's Debian package, made by CPack from the install rules (scripts/package: cpack --preset package). Adds
# the copyright file and changelog the package carries in its documentation folder.
#
# The libraries it links are found by dpkg-shlibdeps; declared beside them are what it needs of the session at run
# time (the accessibility bus and a D-Bus session bus) and, recommended, GVFS and its back ends (the network, recent
# and server places) and xdg-open (the URLs it opens).
include(GNUInstallDirs)

set(QUARROW_PACKAGE_MAINTAINER "Quarrow developers <feedback@quarrow.app>")
set(_package_release 1)
set(QUARROW_PACKAGE_VERSION ${PROJECT_VERSION}-${_package_release})
set(_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/quarrow)

install(FILES ${CMAKE_SOURCE_DIR}/data/linux/copyright DESTINATION ${_docdir})
configure_file(${CMAKE_SOURCE_DIR}/data/linux/changelog.Debian.in ${CMAKE_BINARY_DIR}/package/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/package/changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.Debian
  COMMENT "Compressing the package's changelog"
  VERBATIM)
add_custom_target(quarrow_package_files ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz DESTINATION ${_docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarrow)
set(CPACK_PACKAGE_VENDOR "The Quarrow developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUARROW_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL https://quarrow.app)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "favorite folders a middle-click away in file windows")
# The long description, its lines kept under 80 columns as the package's control file wants them.
set(CPACK_PACKAGE_DESCRIPTION
  "Quarrow jumps a file window to one of your favorite folders. A middle-click
in a file manager window or in an Open or Save dialog pops up a small panel of
the favorites at the pointer (folders, special places, separators and nested
groups); picking one moves that very window there.

It works in Thunar, Nemo, Nautilus, PCManFM, Caja, PCManFM-Qt and Dolphin, and
in GTK, Qt and KDE file dialogs, on X11 sessions (and, with fewer of its moves,
on Wayland sessions through XWayland). The favorites are kept in a
human-readable config.json that can sit in a synced folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${_package_release})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUARROW_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "at-spi2-core, default-dbus-session-bus | dbus-session-bus")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gvfs, gvfs-backends, xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
