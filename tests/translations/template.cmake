# cmake -DLUPDATE=... -DTEMPLATE=quelvar.ts -DROOT=repository -DWORK=folder -P template.cmake
# Fails when the translators' template is not what lupdate makes of the sources now (build the
# update_translations target to bring it up to date).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(copy ${WORK}/quelvar.ts)
file(COPY_FILE ${TEMPLATE} ${copy})
execute_process(COMMAND ${LUPDATE} -silent -no-obsolete -locations none src apps -ts ${copy}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${status}):\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${TEMPLATE} ${copy} RESULT_VARIABLE differs)
if(differs)
    execute_process(COMMAND diff -u ${TEMPLATE} ${copy} OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "translations/quelvar.ts is not up to date with the sources (build the "
                        "update_translations target):\n${difference}")
endif()
