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
