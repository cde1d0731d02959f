# add_pictures(TARGET PICTURES name... ICON name): compiles a program's
# pictures from assets/NAME.svg into TARGET as resources, for the picture
# source of the platform (common/qt/picturesource.h):
#   :/pictures/NAME.svg     each picture, drawn by Qt Svg at the screen's ratio
#                           (only a program with pictures links Qt Svg);
#   :/icons/NAME-SIZE.png   the window icon at 16, 32 and 64 px, drawn here by
#                           rsvg-convert, so that the program renders none at start.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

function(add_pictures target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ICON" "PICTURES")
    set(svgs)
    foreach(name IN LISTS arg_PICTURES)
        list(APPEND svgs ${GAME_ASSETS_DIR}/${name}.svg)
    endforeach()
    if(svgs)
        qt_add_resources(${target} ${target}_pictures PREFIX /pictures BASE ${GAME_ASSETS_DIR} FILES ${svgs})
        # As an object, not in the library's archive, which a link takes
        # only what something names from: the drawing registers itself.
        target_link_libraries(${target} INTERFACE "$<TARGET_OBJECTS:formsvgdrawing>" Qt6::Svg)
        add_dependencies(${target} formsvgdrawing)
    endif()

    set(icons)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/icons)
    foreach(size 16 32 64)
        set(png ${folder}/${arg_ICON}-${size}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${GAME_ASSETS_DIR}/${arg_ICON}.svg
            DEPENDS ${GAME_ASSETS_DIR}/${arg_ICON}.svg
            VERBATIM)
        list(APPEND icons ${png})
    endforeach()
    qt_add_resources(${target} ${target}_icons PREFIX /icons BASE ${folder} FILES ${icons})
endfunction()
