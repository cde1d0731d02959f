# install_program(TARGET PLACE SECTION) on Windows: a program with a window
# and no console, installed at the top of the package beside Qt's libraries.
# Windows has no manual sections and no games folder; its icon and version
# information are added in packaging/windows/.
function(install_program program place section)
    set_target_properties(${program} PROPERTIES WIN32_EXECUTABLE ON)
    install(TARGETS ${program} RUNTIME DESTINATION .)
endfunction()
