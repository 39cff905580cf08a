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

function(quelvar_dpkg_buildflags variable kind)
    # Run from the source folder: its file-prefix map is for the folder it runs in.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${QUELVAR_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
    set(${variable} ${flags} PARENT_SCOPE)
endfunction()

quelvar_dpkg_buildflags(preprocessor_flags CPPFLAGS)
quelvar_dpkg_buildflags(compiler_flags CXXFLAGS)
quelvar_dpkg_buildflags(linker_flags LDFLAGS)
add_compile_options(${preprocessor_flags} ${compiler_flags})
add_link_options(${linker_flags})
