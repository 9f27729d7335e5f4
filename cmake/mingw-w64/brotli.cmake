# Brotli for the Windows cross build: the target's own library when one is installed. Debian
# ships none, and then PkgConfig::BROTLI carries only the (target-independent) headers; the
# program's link says whether anything of the decoder is needed.
include(${CMAKE_CURRENT_LIST_DIR}/host_header_folder.cmake)
pkg_check_modules(BROTLI QUIET IMPORTED_TARGET libbrotlidec)
if(NOT BROTLI_FOUND)
  message(STATUS "Brotli: no build for the target; headers only")
  brivelta_host_header_folder(brotli folder)
  add_library(PkgConfig::BROTLI INTERFACE IMPORTED)
  set_target_properties(PkgConfig::BROTLI PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${folder})
endif()
