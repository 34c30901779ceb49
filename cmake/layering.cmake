# The layering of the library folders, checked on every build: a file may include the headers
# of its own folder and of the folders below it (platform, core, files, then encoder, flac and
# analysis, then app), as korven_layer() recorded them, and nothing above. A wrong-way include
# fails the build.

# korven_check_layers([ROOT]): adds the check to the default build; call it after every folder.
# ROOT is the folder that holds the library folders (by default the project's own).
function(korven_check_layers)
  set(root ${PROJECT_SOURCE_DIR})
  if(ARGC GREATER 0)
    set(root ${ARGV0})
  endif()
  get_property(layers GLOBAL PROPERTY KORVEN_LAYERS)
  list(JOIN layers "\n" rules)
  set(rules_file ${CMAKE_BINARY_DIR}/layers.txt)
  file(CONFIGURE OUTPUT ${rules_file} CONTENT "${rules}\n")
  set(sources)
  foreach(layer IN LISTS layers)
    string(REGEX REPLACE "=.*" "" folder "${layer}")
    file(GLOB files CONFIGURE_DEPENDS ${root}/${folder}/*.h
         ${root}/${folder}/*.cpp)
    list(APPEND sources ${files})
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  set(script ${root}/cmake/check_layers.cmake)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DRULES=${rules_file} -P ${script}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${rules_file} ${script}
    COMMENT "Checking the layering of includes" VERBATIM)
  add_custom_target(layering ALL DEPENDS ${stamp})
endfunction()
