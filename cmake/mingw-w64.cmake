# Cross-builds the Windows flavour with Debian's MinGW-w64 (posix threads),
# a static C and C++ runtime, and Wine to run the test programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# Libraries built for this target (GoogleTest, libsodium, simdjson) live in the dependency
# folder, and so does a copy of the header-only nlohmann/json, so nothing
# of the build machine's /usr/include reaches this build.
set(VARONEL_WINDOWS_DEPS "$ENV{HOME}/.cache/varonel/mingw-w64" CACHE PATH "Libraries built for the Windows flavour")
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} ${VARONEL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the libraries built for this target (libsodium).
set(ENV{PKG_CONFIG_LIBDIR} "${VARONEL_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(WINE_PROGRAM wine)
if(WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
endif()
