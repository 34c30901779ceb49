# Warnings for the project's own code. They are errors in the project's own scripts and CI
# (KORVEN_WERROR, on in scripts/build.sh); other builds, such as a packager's with a newer
# compiler, only show them.
option(KORVEN_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
if(KORVEN_WERROR)
  add_compile_options(-Werror)
endif()
