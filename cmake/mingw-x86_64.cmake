# Cross build of the same sources for x86-64, the build that runs under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# The test programs run under wine64, in the prefix WINEPREFIX names.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
