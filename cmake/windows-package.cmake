# cpack -G ZIP: the Windows build's zip: korven.exe, korven-analyze.exe and lame_enc.dll side by
# side, with the README and the licence texts of the libraries (LAME, LGPL, stays replaceable in
# the DLL; TagLib is linked in under its MPL licence; libFLAC is BSD).
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME korven)
set(CPACK_PACKAGE_VENDOR "The KORVEN developers")
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
if(KORVEN_WINDOWS_DEPS)
  install(DIRECTORY ${KORVEN_WINDOWS_DEPS}/licences/ DESTINATION licences)
endif()
include(CPack)
