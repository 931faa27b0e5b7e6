# Run by CPack once the package's files are staged: drops the compiler's .comment section from the
# programs, as Debian's own packaging tools do. CPack's strip keeps it, and it is only the name
# and version of the compiler.
find_program(objcopy NAMES objcopy REQUIRED)
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/*"
                                                  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
if(NOT programs)
    message(FATAL_ERROR "no programs staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
    execute_process(COMMAND "${objcopy}" --remove-section=.comment "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
