# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
#   bin/quelvar, bin/addin-host
#   share/applications/<app id>.desktop     the host, as the desktop's menus show it
#   share/icons/hicolor/<size>/apps/<app id>.png
#   share/quelvar/translations/quelvar_<language>.qm   (installed by translations/)
#   share/doc/quelvar/README.md
# Nothing else: tests, their helpers and the build's own tools have no install rule.
include(GNUInstallDirs)

# Qt's project set-up gives installed programs a RUNPATH of $ORIGIN/../lib for bundled
# libraries; ours link only the system's, so they carry none.
set_target_properties(quelvar addin-host PROPERTIES INSTALL_RPATH "")
install(TARGETS quelvar addin-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(${PROJECT_SOURCE_DIR}/packaging/${QUELVAR_APP_ID}.desktop.in
               ${PROJECT_BINARY_DIR}/packaging/${QUELVAR_APP_ID}.desktop @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${QUELVAR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The sizes src/windows paints the application icon in.
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_BINARY_DIR}/src/windows/icon/quelvar-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${QUELVAR_APP_ID}.png)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quelvar)

# cpack -G DEB: quelvar_<version>_<arch>.deb, installed under /usr.
set(CPACK_PACKAGE_NAME quelvar)
set(CPACK_PACKAGE_VENDOR "Quelvar developers")
set(CPACK_PACKAGE_CONTACT "Quelvar developers <${QUELVAR_MAKER_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Program launcher add-in with its development environment")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quelvar gives the developer a quick-access menu of frequently used programs in the add-in "
    "menu of the development environment (addin-host), with a window to add and delete them.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUELVAR_MAKER_WEB})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (the file dialog, the standard buttons) in the user's language; and Qt's
# Wayland plugin, without which the programs run through XWayland on a Wayland desktop, unasked.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
include(CPack)
