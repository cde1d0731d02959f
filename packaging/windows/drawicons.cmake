# cmake -DRSVG_CONVERT=... -DSVG=... -DFOLDER=... -DSIZES="16;32" -P drawicons.cmake:
# the picture as FOLDER/NAME-SIZE.png at each size, for the program's .ico.
get_filename_component(name ${SVG} NAME_WE)
foreach(size IN LISTS SIZES)
    execute_process(COMMAND ${RSVG_CONVERT} --width ${size} --height ${size}
                            --output ${FOLDER}/${name}-${size}.png ${SVG}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
