# cmake -DLUPDATE=... -DCATALOGUE=x.ts -DROOT=repository -DWORK=folder -P complete.cmake
# Fails, naming them, when the sources (ROOT/src, ROOT/apps) hold texts the catalogue does not
# translate, or when the catalogue still holds texts the sources no longer have.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${CATALOGUE} NAME)
set(copy ${WORK}/${name})
file(COPY_FILE ${CATALOGUE} ${copy})
execute_process(COMMAND ${LUPDATE} -silent -locations none src apps -ts ${copy}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${status}):\n${output}")
endif()

file(READ ${copy} rest)
set(untranslated "")
while(TRUE)
    string(FIND "${rest}" "<message" start)
    if(start EQUAL -1)
        break()
    endif()
    string(SUBSTRING "${rest}" ${start} -1 rest)
    string(FIND "${rest}" "</message>" end)
    string(SUBSTRING "${rest}" 0 ${end} entry)
    string(SUBSTRING "${rest}" ${end} -1 rest)
    if(entry MATCHES "<translation type=\"(unfinished|vanished|obsolete)\"")
        set(state ${CMAKE_MATCH_1})
        string(REGEX MATCH "<source>[^<]*" source "${entry}")
        string(REPLACE "<source>" "" source "${source}")
        string(APPEND untranslated "  ${state}: ${source}\n")
    endif()
endwhile()
if(untranslated)
    message(FATAL_ERROR "${name} is not up to date with the sources (build the "
                        "update_translations target, then translate what it marks):\n"
                        "${untranslated}")
endif()
