# install_program(TARGET PLACE SECTION) on the web: nothing is installed, and
# the three programs run from one module (web/), so each program's own is
# built only when asked for by name.
function(install_program program place section)
    set_target_properties(${program} PROPERTIES EXCLUDE_FROM_ALL ON)
endfunction()
