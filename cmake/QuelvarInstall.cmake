# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
#   bin/quelvar, bin/addin-host
#   lib/quelvar/plugins/quelvar-addin.so    the plugin quelvar loads to register and serve
#   share/applications/<app id>.desktop     the host, as the desktop's menus show it
#   share/metainfo/<app id>.metainfo.xml    the same for software centres (AppStream)
#   share/icons/hicolor/<size>/apps/<app id>.png
#   share/quelvar/translations/quelvar_<language>.qm   (installed by translations/)
#   share/quelvar/classes/Quelvar.QuelvarClass.ini     the class record, so hosts offer Quelvar
#   share/man/man1/quelvar.1.gz, addin-host.1.gz
#   share/bash-completion/completions/quelvar, addin-host
#   share/doc/quelvar/README.md, docs/, copyright (machine-readable), changelog.gz
#   share/lintian/overrides/quelvar         why lintian's one remaining note does not apply
# Nothing else: tests, their helpers and the build's own tools have no install rule.
# Each rule names its component, for `cmake --install build --component NAME`:
#   programs       the programs, the plugin, the catalogues, the class record, the lintian note
#   desktop        the desktop entry, the metainfo, the icons
#   manuals        the manual pages
#   completions    the bash completions
#   documentation  README.md, docs/, copyright, changelog.gz

# Qt's project set-up gives installed programs a RUNPATH of $ORIGIN/../lib for bundled
# libraries; ours link only the system's, so they carry none.
set_target_properties(quelvar addin-host quelvar-addin PROPERTIES INSTALL_RPATH "")
install(TARGETS quelvar addin-host RUNTIME DESTINATION ${QUELVAR_INSTALL_BINDIR} COMPONENT programs)
# quelvar finds its plugin relative to its own folder (apps/quelvar); a plugin is read, not run.
install(TARGETS quelvar-addin
        LIBRARY DESTINATION ${QUELVAR_INSTALL_PLUGINDIR} COMPONENT programs
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

configure_file(${PROJECT_SOURCE_DIR}/packaging/${QUELVAR_APP_ID}.desktop.in
               ${PROJECT_BINARY_DIR}/packaging/${QUELVAR_APP_ID}.desktop @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${QUELVAR_APP_ID}.desktop
        DESTINATION ${QUELVAR_INSTALL_DATADIR}/applications COMPONENT desktop)

# The class record hosts find through XDG_DATA_DIRS before any user has run quelvar. It names the
# program relative to its own folder, so it holds under whatever prefix or DESTDIR the tree is
# installed with. Its values are the add-in's own, read from the header that defines them.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/addin/registration.h registration
     REGEX "^inline constexpr char k[A-Za-z]+\\[\\] = \".*\";")
foreach(pair ProgId:PROG_ID ClassId:CLASS_ID InterfaceId:INTERFACE_ID
             TypeLibraryDescription:TYPE_LIBRARY_DESCRIPTION)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 constant)
    list(GET pair 1 variable)
    string(REGEX MATCH "k${constant}\\[\\] = \"([^\"]*)\"" found "${registration}")
    if(NOT found)
        message(FATAL_ERROR "src/addin/registration.h defines no k${constant}")
    endif()
    set(QUELVAR_${variable} "${CMAKE_MATCH_1}")
endforeach()
quelvar_install_path_between(QUELVAR_RECORD_TO_PROGRAM ${QUELVAR_INSTALL_DATADIR}/quelvar/classes
                             ${QUELVAR_INSTALL_BINDIR}/quelvar)
configure_file(${PROJECT_SOURCE_DIR}/packaging/Quelvar.QuelvarClass.ini.in
               ${PROJECT_BINARY_DIR}/packaging/${QUELVAR_PROG_ID}.ini @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${QUELVAR_PROG_ID}.ini
        DESTINATION ${QUELVAR_INSTALL_DATADIR}/quelvar/classes COMPONENT programs)

# The sizes src/windows paints the application icon in.
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_BINARY_DIR}/src/toolkit/icon/quelvar-${size}.png
            DESTINATION ${QUELVAR_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${QUELVAR_APP_ID}.png COMPONENT desktop)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/packaging/${QUELVAR_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${QUELVAR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${QUELVAR_APP_ID}.metainfo.xml
        DESTINATION ${QUELVAR_INSTALL_DATADIR}/metainfo COMPONENT desktop)

# The manual pages name this version.
foreach(page quelvar.1 addin-host.1)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.in
                   ${PROJECT_BINARY_DIR}/packaging/${page} @ONLY)
endforeach()

# Compressed as Debian wants them: the most, and without a time stamp, so that builds agree.
set(compressed)
foreach(source ${PROJECT_BINARY_DIR}/packaging/quelvar.1
               ${PROJECT_BINARY_DIR}/packaging/addin-host.1
               ${PROJECT_SOURCE_DIR}/packaging/changelog)
    get_filename_component(name ${source} NAME)
    set(output ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${output}
                       COMMAND gzip -9nc ${source} > ${output}
                       DEPENDS ${source}
                       VERBATIM)
    list(APPEND compressed ${output})
endforeach()
add_custom_target(quelvar_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/packaging/quelvar.1.gz
              ${PROJECT_BINARY_DIR}/packaging/addin-host.1.gz
        DESTINATION ${QUELVAR_INSTALL_MANDIR}/man1 COMPONENT manuals)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/quelvar
              ${PROJECT_SOURCE_DIR}/packaging/bash-completion/addin-host
        DESTINATION ${QUELVAR_INSTALL_DATADIR}/bash-completion/completions COMPONENT completions)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian/quelvar
        DESTINATION ${QUELVAR_INSTALL_DATADIR}/lintian/overrides COMPONENT programs)

install(FILES ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${QUELVAR_INSTALL_DATADIR}/doc/quelvar COMPONENT documentation)
# The pages the README links to, beside it as in the source tree, so that its links hold.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${QUELVAR_INSTALL_DATADIR}/doc/quelvar/docs
        COMPONENT documentation)

# A stripped install (cpack, --strip) also drops the compilers' notes, as Debian's own strip does.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary ${QUELVAR_INSTALL_BINDIR}/quelvar ${QUELVAR_INSTALL_BINDIR}/addin-host
                       ${QUELVAR_INSTALL_PLUGINDIR}/quelvar-addin.so)
            if(NOT IS_ABSOLUTE \${binary})
                set(binary \${CMAKE_INSTALL_PREFIX}/\${binary})
            endif()
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                    \"\$ENV{DESTDIR}\${binary}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()" COMPONENT programs)

# cpack -G DEB: quelvar_<version>_<arch>.deb, installed under /usr.
set(CPACK_PACKAGE_NAME quelvar)
set(CPACK_PACKAGE_VENDOR "Quelvar developers")
set(CPACK_PACKAGE_CONTACT "Quelvar developers <${QUELVAR_MAKER_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Program launcher add-in with its development environment")
# Lines of at most 80 characters, as the package's control file wants them; " ." between the
# paragraphs is CPack's own.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quelvar gives the developer a quick-access menu of frequently used programs in\n"
    "the add-in menu of a small development environment, addin-host, which this\n"
    "package provides as well. Each add-in runs as a process of its own and talks\n"
    "to the host over a private D-Bus link.\n"
    "\n"
    "Once loaded, Quelvar adds a submenu with one line per configured program; a\n"
    "click starts it. A maintenance window lists the programs and adds and deletes\n"
    "them, and quelvar --list, --add and --delete manage the same list from a\n"
    "terminal.")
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
