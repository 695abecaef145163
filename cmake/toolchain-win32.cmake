# i686 Windows, built with mingw-w64 and run under Wine's i386 half, which
# scripts/setup installs: wine64 starts 32-bit programs through it.
set(VISTREL_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
