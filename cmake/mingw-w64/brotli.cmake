# Brotli for the Windows cross build: the target's own library when one is installed. Debian
# ships none; then PkgConfig::BROTLI carries the (target-independent) headers and a stand-in
# whose decoder cannot be created (brotli_unavailable.cpp), so that the program links and
# every embedded asset reads as absent.
include(${CMAKE_CURRENT_LIST_DIR}/host_header_folder.cmake)
pkg_check_modules(BROTLI QUIET IMPORTED_TARGET libbrotlidec)
if(NOT BROTLI_FOUND)
  message(STATUS "Brotli: no build for the target; embedded assets cannot be decoded")
  brivelta_host_header_folder(brotli folder)
  add_library(brivelta_brotli_unavailable STATIC ${CMAKE_CURRENT_LIST_DIR}/brotli_unavailable.cpp)
  target_include_directories(brivelta_brotli_unavailable SYSTEM PUBLIC ${folder})
  add_library(PkgConfig::BROTLI INTERFACE IMPORTED)
  set_target_properties(PkgConfig::BROTLI PROPERTIES INTERFACE_LINK_LIBRARIES brivelta_brotli_unavailable)
endif()
