# The install folders, relative to the prefix whichever way the builder named them: GNUInstallDirs
# takes CMAKE_INSTALL_LIBDIR=lib/x86_64-linux-gnu and CMAKE_INSTALL_LIBDIR=/usr/lib/x86_64-linux-gnu
# alike, but only a folder relative to the prefix follows `cmake --install --prefix`, DESTDIR and
# CPack's own prefix. An absolute folder below CMAKE_INSTALL_PREFIX is made relative to it; one
# outside it stays absolute and is installed where it names. Everything below uses these:
#   QUELVAR_INSTALL_BINDIR, _LIBDIR, _DATADIR, _MANDIR, _PLUGINDIR
# and quelvar_install_path_between() for what is found from where it is installed.
include(GNUInstallDirs)

foreach(kind BINDIR LIBDIR DATADIR MANDIR)
    set(folder ${CMAKE_INSTALL_FULL_${kind}})
    cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${folder}" NORMALIZE below_prefix)
    if(below_prefix)
        file(RELATIVE_PATH folder ${CMAKE_INSTALL_PREFIX} ${folder})
    endif()
    set(QUELVAR_INSTALL_${kind} ${folder})
endforeach()
# Where an install puts quelvar's plugin; quelvar finds it from its own folder. A folder of its
# own, as Qt Creator keeps its plugins: CPack gives a package with a shared object directly in
# /usr/lib/<name>/ maintainer scripts that call ldconfig, which a plugin has no use for.
set(QUELVAR_INSTALL_PLUGINDIR ${QUELVAR_INSTALL_LIBDIR}/quelvar/plugins)

# The path from one installed folder to another (each relative to the prefix or absolute), for
# what finds its files from where it is installed, so that a moved prefix still works.
function(quelvar_install_path_between variable from to)
    foreach(path from to)
        cmake_path(ABSOLUTE_PATH ${path} BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} NORMALIZE
                   OUTPUT_VARIABLE ${path}_absolute)
    endforeach()
    file(RELATIVE_PATH relative ${from_absolute} ${to_absolute})
    set(${variable} ${relative} PARENT_SCOPE)
endfunction()

# From the installed programs' folder.
function(quelvar_path_from_bin variable folder)
    quelvar_install_path_between(relative ${QUELVAR_INSTALL_BINDIR} ${folder})
    set(${variable} ${relative} PARENT_SCOPE)
endfunction()

# Folders 0755 whatever the builder's umask, in an install and in the package; the files' modes
# are the install rules' own (0644, 0755 for the programs).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
