# The conventions of the project's folders, shared by every build that adds them.

# Installed, the engine library sits in this folder under the prefix, where the program looks
# for it relative to its own location (bin/../lib/korven).
set(KORVEN_ENGINE_INSTALL_DIR lib/korven)
# The programs' folder under the prefix; on Windows the top of the zip, where the engine library
# sits beside them.
if(WIN32)
  set(KORVEN_PROGRAM_INSTALL_DIR .)
else()
  set(KORVEN_PROGRAM_INSTALL_DIR bin)
endif()

# korven_layer(FOLDER ITEMS...): FOLDER's files may include the headers of the folders ITEMS
# (and of everything those may use), and the single headers among ITEMS written "folder/x.h".
# cmake/layering.cmake checks the includes against these rules.
function(korven_layer folder)
  list(JOIN ARGN "," items)
  set_property(GLOBAL APPEND PROPERTY KORVEN_LAYERS "${folder}=${items}")
endfunction()

# korven_library(NAME DEPS...): a static library of the folder's *.cpp files.
# Unit tests (*_test.cpp) go to the one test binary; *_posix.cpp / *_win32.cpp are
# picked by platform. The vx_* libraries among DEPS are the folders whose headers the folder's
# files may include.
function(korven_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -fno-exceptions)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  set(layers ${ARGN})
  list(FILTER layers INCLUDE REGEX "^vx_")
  list(TRANSFORM layers REPLACE "^vx_" "")
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  korven_layer(${folder} ${layers})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set_property(GLOBAL APPEND PROPERTY KORVEN_TEST_SOURCES ${tests})
endfunction()

# korven_program(TARGET): an executable that is installed in bin/ (on Windows at the top) and
# built by the target "programs" (what run.sh builds).
function(korven_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${KORVEN_PROGRAM_INSTALL_DIR})
  set_property(GLOBAL APPEND PROPERTY KORVEN_PROGRAMS ${target})
endfunction()
