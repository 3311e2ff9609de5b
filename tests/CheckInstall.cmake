# Installs the build into a fresh plug-in folder and unpacks the release archive, and checks
# that each holds the plug-in (byte for byte the built one) and, for the archive, the user's
# README (docs/user-readme.md, as README.md), not the developers'.
set(folder ${BUILD}/install-check)
file(REMOVE_RECURSE ${folder})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${folder}/plugins
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()
file(MAKE_DIRECTORY ${folder}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${folder}/unpacked
                RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()
foreach(copy ${folder}/plugins/Kerrow.dll ${folder}/unpacked/Kerrow.dll)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILD}/bin/Kerrow.dll ${copy}
                    RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
        message(FATAL_ERROR "${copy} is missing or differs from the built Kerrow.dll")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${USER_README}
                        ${folder}/unpacked/README.md
                RESULT_VARIABLE different)
if(NOT different EQUAL 0)
    message(FATAL_ERROR "the release archive lacks the user's README.md")
endif()
file(GLOB extra RELATIVE ${folder}/plugins ${folder}/plugins/*)
if(NOT extra STREQUAL "Kerrow.dll")
    message(FATAL_ERROR "the plug-in folder holds more than Kerrow.dll: ${extra}")
endif()
message(STATUS "install and release archive hold the plug-in")
