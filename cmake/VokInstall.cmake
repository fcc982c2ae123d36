# The project's shared libraries are Vok's own, with no stable interface for other programs: they
# go to a private folder that the programs find by their RPATH, not to the public library folder.
set(VOK_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/vok)

# vok_install_private_library(<target>): installs a shared library into that folder; a static one
# is linked into the programs and installs nothing.
function(vok_install_private_library target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        install(TARGETS ${target} LIBRARY DESTINATION ${VOK_PRIVATE_LIBDIR})
    endif()
endfunction()

# What an installation needs besides the programs and libraries (which install from their own
# folders): the manual, the example tables, and the files that put Vok into a desktop's menus and
# let a file manager open part tables with it. The documentation lookup expects the manual under
# share/doc/vok/manual of the prefix, so these paths are fixed.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/manual/
        DESTINATION share/doc/vok/manual)
# The manual's file format page links to the full grammar beside it.
install(FILES ${PROJECT_SOURCE_DIR}/docs/file-format.md
        DESTINATION share/doc/vok
        OPTIONAL)
# The JSON Schemas of what export writes and check and diff print, for scripts.
install(FILES ${PROJECT_SOURCE_DIR}/docs/vok-table.schema.json
              ${PROJECT_SOURCE_DIR}/docs/vok-check.schema.json
              ${PROJECT_SOURCE_DIR}/docs/vok-diff.schema.json
        DESTINATION share/doc/vok)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION share/doc/vok/examples
        FILES_MATCHING PATTERN "*.vok")

install(FILES ${PROJECT_SOURCE_DIR}/host/desktop/vok.desktop
        DESTINATION share/applications)
# The manual's logo is the application icon.
install(FILES ${PROJECT_SOURCE_DIR}/docs/manual/vok.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/host/desktop/vok.xml
        DESTINATION share/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/host/desktop/example.vok.Vok.metainfo.xml
        DESTINATION share/metainfo)

# The manual page, compressed as Debian installs manual pages.
set(VOK_MAN_PAGE ${PROJECT_BINARY_DIR}/man/vok.1.gz)
add_custom_command(
    OUTPUT ${VOK_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/man/vok.1 > ${VOK_MAN_PAGE}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/vok.1
    COMMENT "Compressing the manual page")
add_custom_target(vok_man_page ALL DEPENDS ${VOK_MAN_PAGE})
install(FILES ${VOK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
