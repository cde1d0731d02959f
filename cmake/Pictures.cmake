# add_pictures(TARGET PICTURES name... ICON name): compiles a program's
# pictures from assets/NAME.svg into TARGET as resources, for the picture
# source (common/qt/picturesource.h):
#   :/pictures/NAME-PERCENT.png   each picture drawn at build time at each
#                           ratio desktops offer, 100 % to 300 %;
#   :/icons/NAME-SIZE.png   the window icon at 16, 32 and 64 px.
# rsvg-convert draws them all, on every platform, as it draws the desktop
# icons: no program draws SVG at start or links Qt Svg.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
# rcc's first format records no file times, which would otherwise make each
# build's programs differ by the time the sources were checked out.
set(GAMES_RCC_OPTIONS --format-version 1)

# The picture source (common/qt/picturesource.cpp) is given the same list.
set(PICTURE_RATIO_PERCENTS 100 125 150 175 200 250 300)

# The SVG's own size, from its width and height in pixels.
function(svg_size svg out_width out_height)
    file(READ ${svg} text)
    string(REGEX MATCH "<svg[^>]*>" element "${text}")
    string(REGEX MATCH " width=\"([0-9]+)\"" _ "${element}")
    set(width ${CMAKE_MATCH_1})
    string(REGEX MATCH " height=\"([0-9]+)\"" _ "${element}")
    set(height ${CMAKE_MATCH_1})
    if(NOT width OR NOT height)
        message(FATAL_ERROR "${svg} names no width and height in whole pixels")
    endif()
    set(${out_width} ${width} PARENT_SCOPE)
    set(${out_height} ${height} PARENT_SCOPE)
endfunction()

# Each picture as PNGs, one per ratio, rounded to whole device pixels.
function(add_picture_pngs target svgs)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/pictures)
    set(pngs)
    foreach(svg IN LISTS svgs)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${svg})
        get_filename_component(name ${svg} NAME_WE)
        svg_size(${svg} width height)
        foreach(percent IN LISTS PICTURE_RATIO_PERCENTS)
            math(EXPR device_width "(${width} * ${percent} + 50) / 100")
            math(EXPR device_height "(${height} * ${percent} + 50) / 100")
            set(png ${folder}/${name}-${percent}.png)
            add_custom_command(OUTPUT ${png}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                COMMAND ${RSVG_CONVERT} --width ${device_width} --height ${device_height} --output ${png} ${svg}
                DEPENDS ${svg}
                VERBATIM)
            list(APPEND pngs ${png})
        endforeach()
    endforeach()
    qt_add_resources(${target} ${target}_pictures PREFIX /pictures BASE ${folder} FILES ${pngs}
        OPTIONS ${GAMES_RCC_OPTIONS})
endfunction()

function(add_pictures target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ICON" "PICTURES")
    set(svgs)
    foreach(name IN LISTS arg_PICTURES)
        list(APPEND svgs ${GAME_ASSETS_DIR}/${name}.svg)
    endforeach()
    if(svgs)
        add_picture_pngs(${target} "${svgs}")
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
    qt_add_resources(${target} ${target}_icons PREFIX /icons BASE ${folder} FILES ${icons}
        OPTIONS ${GAMES_RCC_OPTIONS})
endfunction()
