# install_program(TARGET PLACE SECTION): how a program installs beside its
# manual. Debian policy 11.11: games go to /usr/games and their manuals to
# section 6; other programs to bin/ and section 1.
include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

# Stripping as Debian's dh_strip does: the compilers' version strings in
# .comment and .note are of no use in an installed program or module.
function(strip_when_installed place file_name)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${place}/${file_name}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endfunction()

function(install_program program place section)
    # Resolve every symbol at start-up, so that the whole relocation table
    # can be made read-only (full RELRO), as Debian builds its programs.
    target_link_options(${program} PRIVATE LINKER:-z,relro,-z,now)
    install(TARGETS ${program} RUNTIME DESTINATION ${place})
    strip_when_installed(${place} $<TARGET_FILE_NAME:${program}>)

    # gzip -n leaves out the name and time stamp, so the package builds the
    # same twice over.
    set(source ${PROJECT_SOURCE_DIR}/packaging/man/${program}.${section})
    set(manual ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.${section})
    add_custom_command(OUTPUT ${manual}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${manual}
        COMMAND ${GZIP} -9nf ${manual}
        DEPENDS ${source}
        VERBATIM)
    add_custom_target(${program}_manual ALL DEPENDS ${manual}.gz)
    install(FILES ${manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
