# cmake -DBUILD=... -DPACKAGES=... -DBASE=... -DSTRIP=... -DMAKENSIS=... -DSCRIPT=... -DLICENCE_JA=... -P makepackages.cmake:
cmake_minimum_required(VERSION 3.25)
# the install tree of BUILD as PACKAGES/BASE.zip (one folder, BASE, inside)
# and as the installer PACKAGES/BASE-setup.exe.
set(stage ${PACKAGES}/stage)
file(REMOVE_RECURSE ${stage} ${PACKAGES}/${BASE}.zip ${PACKAGES}/${BASE}-setup.exe)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage}/${BASE} --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
# The libraries come with their symbols (libstdc++ with its debugging
# information, two thirds of its size), which no player needs.
file(GLOB_RECURSE binaries ${stage}/${BASE}/*.dll ${stage}/${BASE}/*.exe)
execute_process(COMMAND ${STRIP} --strip-unneeded ${binaries} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${PACKAGES}/${BASE}.zip --format=zip ${BASE}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "windows: made ${PACKAGES}/${BASE}.zip")

if(NOT MAKENSIS)
    message(FATAL_ERROR "makensis is missing: install the Debian package nsis")
endif()
# files.nsh: each file of the tree to install, and to remove again, folders
# last and deepest first; a Start-menu shortcut to a program by its name.
file(GLOB_RECURSE files RELATIVE ${stage}/${BASE} ${stage}/${BASE}/*)
list(SORT files)
set(install "!macro InstallFiles\n")
set(uninstall "!macro UninstallFiles\n")
set(folders)
set(size 0)
foreach(file IN LISTS files)
    file(SIZE ${stage}/${BASE}/${file} bytes)
    math(EXPR size "${size} + ${bytes}")
    get_filename_component(folder ${file} DIRECTORY)
    string(REPLACE "/" "\\" windows_file "${file}")
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND install "    SetOutPath \"$INSTDIR\\${windows_folder}\"\n    File \"\${STAGE}\\${windows_file}\"\n")
    string(APPEND uninstall "    Delete \"$INSTDIR\\${windows_file}\"\n")
    if(folder AND NOT folder IN_LIST folders)
        list(APPEND folders ${folder})
    endif()
endforeach()
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND uninstall "    RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
string(APPEND install "    SetOutPath \"$INSTDIR\"\n!macroend\n")
string(APPEND uninstall "!macroend\n")
math(EXPR size_kb "(${size} + 1023) / 1024")
get_filename_component(script_folder ${SCRIPT} DIRECTORY)
file(WRITE ${script_folder}/files.nsh "; Made by makepackages.cmake from the install tree.\n"
    "!define SIZE_KB ${size_kb}\n${install}${uninstall}"
    "!macro Shortcut program description\n"
    "    CreateShortcut \"$SMPROGRAMS\\\${TITLE}\\\${program}.lnk\" \"$INSTDIR\\\${program}.exe\" \"\" "
    "\"$INSTDIR\\\${program}.exe\" 0 SW_SHOWNORMAL \"\" \"\${description}\"\n"
    "!macroend\n")
# The licence pages: the licence as it stands, and in Japanese a translation
# for reference before it. makensis reads a text's encoding from its
# byte-order mark.
string(ASCII 239 187 191 bom)
file(READ ${stage}/${BASE}/LICENSE.txt licence)
file(READ ${LICENCE_JA} translation)
string(REGEX MATCH "Copyright[^\n]*" copyright "${licence}")
string(REPLACE "@COPYRIGHT@" "${copyright}" translation "${translation}")
set(licence_en ${PACKAGES}/licence-en.txt)
set(licence_ja ${PACKAGES}/licence-ja.txt)
file(WRITE ${licence_en} "${bom}${licence}")
file(WRITE ${licence_ja} "${bom}${translation}${licence}")
execute_process(COMMAND ${MAKENSIS} -V2 -DSTAGE=${stage}/${BASE} -DOUTFILE=${PACKAGES}/${BASE}-setup.exe
                        -DLICENCE_EN=${licence_en} -DLICENCE_JA=${licence_ja} ${SCRIPT}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${licence_en} ${licence_ja})
message(STATUS "windows: made ${PACKAGES}/${BASE}-setup.exe")
file(REMOVE_RECURSE ${stage})
