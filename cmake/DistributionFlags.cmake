# The distribution's hardening and reproducibility flags, as dpkg-buildflags gives them to every
# Debian package: fortified functions, stack protector, format checks, full RELRO with immediate
# binding, and file paths mapped to "." so that no binary names the tree it was built in. The
# build type keeps choosing the optimisation and the debugging information. Sanitizer and fuzzing
# builds go without: the fortified functions would hide what the sanitizers look for.
set(distribution_flags_default OFF)
if(NOT QUELVAR_SANITIZE AND NOT QUELVAR_FUZZ)
    set(distribution_flags_default ON)
endif()
option(QUELVAR_DISTRIBUTION_FLAGS "Build with the flags of dpkg-buildflags, where it is installed"
       ${distribution_flags_default})

find_program(QUELVAR_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT QUELVAR_DISTRIBUTION_FLAGS OR NOT QUELVAR_DPKG_BUILDFLAGS)
    return()
endif()

# The packager's DEB_BUILD_MAINT_OPTIONS as it stands ("hardening=-all" is obeyed); every
# hardening feature when it is not set, as for a build by hand. A flag the environment's own
# flags carry already (debhelper hands CMake the same dpkg-buildflags in CXXFLAGS and LDFLAGS)
# is not added a second time.
if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(maintainer_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
    set(maintainer_options "hardening=+all")
endif()

function(quelvar_dpkg_buildflags variable kind given)
    # Run from the source folder: its file-prefix map is for the folder it runs in.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maintainer_options}"
                ${QUELVAR_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
    separate_arguments(given UNIX_COMMAND "${given}")
    if(given)
        list(REMOVE_ITEM flags ${given})
    endif()
    set(${variable} ${flags} PARENT_SCOPE)
endfunction()

set(given_compiler_flags "${CMAKE_CXX_FLAGS}")
set(given_linker_flags
    "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS}")
quelvar_dpkg_buildflags(preprocessor_flags CPPFLAGS "${given_compiler_flags}")
quelvar_dpkg_buildflags(compiler_flags CXXFLAGS "${given_compiler_flags}")
quelvar_dpkg_buildflags(linker_flags LDFLAGS "${given_linker_flags}")
add_compile_options(${preprocessor_flags} ${compiler_flags})
add_link_options(${linker_flags})
