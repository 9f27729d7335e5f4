# The JSON library is headers only and the same for every target. Its folder is exposed through
# a folder of its own: the host's /usr/include would put the host's C library headers before
# the target's.
include(${CMAKE_CURRENT_LIST_DIR}/host_header_folder.cmake)
if(NOT TARGET nlohmann_json::nlohmann_json)
  brivelta_host_header_folder(nlohmann folder)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${folder})
endif()
