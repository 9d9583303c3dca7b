# Cross build for 64-bit Windows with the mingw-w64 -posix compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SUITE_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${SUITE_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SUITE_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${SUITE_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SUITE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Tests run under 64-bit Wine; the /usr/bin/wine wrapper does not work here.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
