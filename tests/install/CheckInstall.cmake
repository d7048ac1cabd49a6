# Installs the build into a staging folder and checks what a desktop will find there.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}/usr
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()

set(expected
    usr/bin/davlo-stopwatch
    usr/share/applications/example.davlo.StopWatch.desktop
    usr/share/metainfo/example.davlo.StopWatch.metainfo.xml
    usr/share/icons/hicolor/16x16/apps/davlo-stopwatch.png
    usr/share/icons/hicolor/32x32/apps/davlo-stopwatch.png
    usr/share/icons/hicolor/48x48/apps/davlo-stopwatch.png
    usr/share/icons/hicolor/256x256/apps/davlo-stopwatch.png
    usr/share/icons/hicolor/scalable/apps/davlo-stopwatch.svg)
foreach(path IN LISTS expected)
    if(NOT EXISTS ${STAGE}/${path})
        message(FATAL_ERROR "missing after install: ${path}")
    endif()
endforeach()

execute_process(COMMAND desktop-file-validate ${STAGE}/usr/share/applications/example.davlo.StopWatch.desktop
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
execute_process(COMMAND appstreamcli validate --no-net --explain
                        ${STAGE}/usr/share/metainfo/example.davlo.StopWatch.metainfo.xml
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${out}")
endif()
file(READ ${STAGE}/usr/share/metainfo/example.davlo.StopWatch.metainfo.xml metainfo)
if(NOT metainfo MATCHES "release version=\"1\\.0\\.0\"")
    message(FATAL_ERROR "the metadata does not carry the project's version")
endif()
