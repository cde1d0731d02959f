# Cross-building for 64-bit Windows with Debian's MinGW-w64, in its POSIX
# threads variant (std::thread and std::mutex need it): the toolchain both Qt
# and the programs are built with by tools/windows.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

# Headers and libraries of the target only; programs (moc, rcc, rsvg-convert)
# from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw})
# Qt for Windows, where tools/windows.sh has put it.
if(WINDOWS_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${WINDOWS_QT_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WINDOWS_QT_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The host's pkg-config would hand the Linux headers to the Windows build.
set(PKG_CONFIG_EXECUTABLE "" CACHE FILEPATH "no pkg-config for the target")
