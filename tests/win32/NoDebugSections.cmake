# Fails when the .exe given carries debug sections.
execute_process(COMMAND ${OBJDUMP} -h ${EXE} RESULT_VARIABLE status OUTPUT_VARIABLE sections ERROR_VARIABLE error)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump -h failed: ${error}")
endif()
if(sections MATCHES "\\.debug")
    message(FATAL_ERROR "the release .exe carries debug sections:\n${sections}")
endif()
