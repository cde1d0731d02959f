# The web build (tools/web.sh): emscripten, with Qt for the web built from
# Debian's source, on Debian 13. The site is made in web/.

# The build machine's headers are not the target's, so fast_float, header
# only, is seen alone in a folder of its own.
set(host_headers ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
file(CREATE_LINK /usr/include/fast_float ${host_headers}/fast_float SYMBOLIC)
include_directories(SYSTEM ${host_headers})

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(PYFTSUBSET pyftsubset REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# The faces a page is shipped: Debian's look-alikes of the layouts' fonts, as
# Linux maps them (common/qt/fonts_linux.cpp), in the weight and slant the
# layouts use, each cut to what the programs can show in it. Whatever no
# layout font covers is IPAPGothic's: every character of the programs'
# sources, ASCII, and the full-width forms Tallyo's text box reads.
set(SHIPPED_FACES
    "ipagp.ttf|/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf|"
    # "PUSH!!"
    "ComicNeue-Bold.otf|/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf|PUSH!"
    # the race's time, as doubleToText writes it
    "P052-BoldItalic.otf|/usr/share/fonts/opentype/urw-base35/P052-BoldItalic.otf|TIME0123456789.e+-"
    # the credits, a 16-bit number
    "NimbusRoman-Bold.otf|/usr/share/fonts/opentype/urw-base35/NimbusRoman-Bold.otf|-0123456789"
    # the reels
    "NimbusSans-Bold.otf|/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf|0123"
)

# add_shipped_faces(TARGET): the faces as resources :/faces/NAME of TARGET.
function(add_shipped_faces target)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/faces)
    file(GLOB program_sources ${PROJECT_SOURCE_DIR}/race/*.cpp ${PROJECT_SOURCE_DIR}/slot/*.cpp
         ${PROJECT_SOURCE_DIR}/counter/*.cpp)
    set(shown ${folder}/ipagp-characters.txt)
    set(script ${PROJECT_SOURCE_DIR}/cmake/web/shown_characters.py)
    add_custom_command(OUTPUT ${shown}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND Python3::Interpreter ${script} ${shown} ${program_sources}
        DEPENDS ${script} ${program_sources}
        VERBATIM)
    set(faces)
    foreach(row IN LISTS SHIPPED_FACES)
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 name)
        list(GET row 1 file)
        list(LENGTH row columns)
        set(text)
        if(columns GREATER 2)
            list(GET row 2 text)
        endif()
        if(text)
            set(characters --text=${text})
            set(needs)
        else()
            set(characters --text-file=${shown})
            set(needs ${shown})
        endif()
        add_custom_command(OUTPUT ${folder}/${name}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND ${PYFTSUBSET} ${file} ${characters} --layout-features=* --output-file=${folder}/${name}
            DEPENDS ${file} ${needs}
            VERBATIM)
        list(APPEND faces ${folder}/${name})
    endforeach()
    qt_add_resources(${target} shipped_faces PREFIX /faces BASE ${folder} FILES ${faces}
        OPTIONS ${GAMES_RCC_OPTIONS} --no-compress)
endfunction()
