# The Windows build, cross-built here (tools/windows.sh): every program and
# test in one folder, bin/, beside the libraries and plugins that
# packaging/windows/ copies there, as in the zip; the tests run under Wine.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINE_RUN_ROOT=${PROJECT_BINARY_DIR}/wine
    ${PROJECT_SOURCE_DIR}/tests/wine/wine-run.sh)

# The build machine's headers are not the target's, so fast_float, header
# only and the same for every target, is seen alone in a folder of its own.
set(host_headers ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
file(CREATE_LINK /usr/include/fast_float ${host_headers}/fast_float SYMBOLIC)
include_directories(SYSTEM ${host_headers})
