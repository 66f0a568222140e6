# Install layout (GNUInstallDirs) and the Debian package. Included from the top-level list.

set(WORKSHOP_APP_ID "bg.brenvik.workshop")
set(WORKSHOP_MAINTAINER "Workshop developers <workshop@brenvik.bg>"
    CACHE STRING "Maintainer named in the Debian package")

install(TARGETS workshop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DOCUMENT_TEMPLATES} DESTINATION ${CMAKE_INSTALL_DATADIR}/workshop/templates)
install(FILES ${HELP_PAGES} DESTINATION ${CMAKE_INSTALL_DATADIR}/workshop/help)

# Desktop menu entry, software-centre metadata and the icon in every size.
install(FILES packaging/${WORKSHOP_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${WORKSHOP_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/icons/workshop.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${WORKSHOP_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES packaging/icons/workshop-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${WORKSHOP_APP_ID}.png)
endforeach()

# The manual page and the package's changelog, compressed as Debian wants them (no time stamp).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(packaging_out ${CMAKE_CURRENT_BINARY_DIR}/packaging)
foreach(doc workshop.1 changelog)
    add_custom_command(OUTPUT ${packaging_out}/${doc}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}
        COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${doc}
            > ${packaging_out}/${doc}.gz
        DEPENDS packaging/${doc} VERBATIM)
endforeach()
add_custom_target(packaging_docs ALL
    DEPENDS ${packaging_out}/workshop.1.gz ${packaging_out}/changelog.gz)
install(FILES ${packaging_out}/workshop.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_out}/changelog.gz packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cpack` (or `make deb` from the top folder) builds workshop_<version>_<arch>.deb.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "workshop")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Workshop developers")
set(CPACK_PACKAGE_CONTACT "${WORKSHOP_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WORKSHOP_MAINTAINER}")
# The libraries the program links come from dpkg-shlibdeps; Qt's plug-ins are loaded at run
# time and named here: the SQLite driver and the display platforms, and Qt's Bulgarian texts
# for the standard dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "unrtf")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "car repair workshop management / управление на автосервиз")
# The extended description, under the summary line.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/packaging/description.txt CPACK_PACKAGE_DESCRIPTION)
include(CPack)
