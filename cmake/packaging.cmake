# cpack -G DEB: a Debian package of what cmake --install puts under /usr. The Windows build
# makes a zip instead (cmake/windows-package.cmake).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-package.cmake)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korven)
set(CPACK_PACKAGE_VENDOR "The KORVEN developers")
set(CPACK_PACKAGE_CONTACT "The KORVEN developers <korven@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts WAV and FLAC files to MP3")
set(CPACK_PACKAGE_DESCRIPTION [[
KORVEN is a command-line converter of WAV and FLAC files to MP3 at constant,
average or variable bit rate. It expands wildcards, lists and subfolders
itself, and reports on its sources and on the MP3 files it writes;
korven-analyze gives the same report on MP3 files that already exist.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korven.example.org")
# The runtime dependencies (libmp3lame through the engine library, libFLAC, TagLib, the C++
# runtime) are read from the installed binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
