# `cpack -G DEB` in the build folder makes the Debian package of everything `cmake --install`
# installs; dpkg-shlibdeps finds what the programs and libraries need from the system.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vok)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vok developers")
set(CPACK_PACKAGE_CONTACT "The Vok developers <vok@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and command-line tools for electronic part tables")
set(CPACK_PACKAGE_DESCRIPTION
    "Vok edits part tables (*.vok) in a window with a tree of parts and forms for headers and rows, and checks each table before it saves it. Its command-line tools format, check, compare, merge, export and import tables without a display, for scripts, git hooks and build jobs.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Vok developers <vok@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY vok)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
