# cmake -DPROGRAMS="a;b" -P WithoutDisplay.cmake: each program, started where
# there is no graphical session, says so in one line on stderr and exits with
# status 1, instead of aborting with Qt's advice to reinstall it. The locale
# is a desktop's UTF-8 one, whatever the runner's: Qt 6.8 warns about a C
# locale on stderr.
foreach(program IN LISTS PROGRAMS)
    get_filename_component(name ${program} NAME)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                --unset=XDG_SESSION_TYPE --unset=LC_ALL --unset=LC_CTYPE LANG=C.UTF-8 ${program}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
    string(REGEX REPLACE "\n$" "" err "${err}")
    if(NOT status EQUAL 1)
        message(FATAL_ERROR "${name} without a display ended with '${status}', not 1; stderr:\n${err}")
    endif()
    if(NOT err MATCHES "^${name}: needs a graphical session \\(X11 or Wayland\\): [^\n]+$")
        message(FATAL_ERROR "${name} without a display printed, on stderr:\n${err}")
    endif()
    if(NOT out STREQUAL "")
        message(FATAL_ERROR "${name} without a display printed, on stdout:\n${out}")
    endif()
    message(STATUS "${name}: ${err}")
endforeach()
