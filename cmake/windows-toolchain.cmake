# The Windows build: cross-compiled with Debian's MinGW-w64 (the posix thread variant, which has
# std::thread and std::mutex), linked statically, run under Wine.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake -DKORVEN_WINDOWS_DEPS=FOLDER ...
# FOLDER holds the static libraries scripts/windows-deps.sh builds (also read from the
# environment variable of the same name).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVEN_WINDOWS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVEN_WINDOWS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVEN_WINDOWS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVEN_WINDOWS_TRIPLE}-windres)

if(NOT KORVEN_WINDOWS_DEPS AND DEFINED ENV{KORVEN_WINDOWS_DEPS})
  set(KORVEN_WINDOWS_DEPS "$ENV{KORVEN_WINDOWS_DEPS}")
endif()
# Test compilations read this file again; they get the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVEN_WINDOWS_DEPS)

# Libraries, headers and CMake packages come from the MinGW sysroot and the dependency folder
# only, never from the Linux system; programs (pkg-config, the compilers) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${KORVEN_WINDOWS_TRIPLE} ${KORVEN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR}
    "${KORVEN_WINDOWS_DEPS}/lib/pkgconfig:/usr/${KORVEN_WINDOWS_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# No MinGW runtime DLLs to ship: the C and C++ runtimes and winpthreads are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# ctest and test commands run the Windows programs under Wine, without its debug chatter.
find_program(KORVEN_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KORVEN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEDEBUG=-all ${KORVEN_WINE})
endif()
