# Makes ${CMAKE_BINARY_DIR}/host-headers/NAME a link to /usr/include/NAME and answers the
# folder that holds the link.
function(brivelta_host_header_folder name out)
  set(folder ${CMAKE_BINARY_DIR}/host-headers)
  if(NOT EXISTS /usr/include/${name})
    message(FATAL_ERROR "/usr/include/${name} is missing: run scripts/install-deps.sh")
  endif()
  file(MAKE_DIRECTORY ${folder})
  if(NOT EXISTS ${folder}/${name})
    file(CREATE_LINK /usr/include/${name} ${folder}/${name} SYMBOLIC)
  endif()
  set(${out} ${folder} PARENT_SCOPE)
endfunction()
