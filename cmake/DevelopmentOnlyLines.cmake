# cmake -DINPUT=file -DOUTPUT=file -DKEEP=ON|OFF -P DevelopmentOnlyLines.cmake
# Copies one front-end file for a build. A line of a page (.html) that ends with
# "// development builds only" names the site's development address; with KEEP off (a build
# without that address) such lines are left out. Every other byte, and every other file (which
# may be binary), is copied unchanged.
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
if(KEEP OR NOT INPUT MATCHES "\\.html$")
  file(COPY_FILE ${INPUT} ${OUTPUT} ONLY_IF_DIFFERENT)
  return()
endif()
file(READ ${INPUT} text)
string(REGEX REPLACE "[^\n]*// development builds only[ \t]*\r?\n" "" text "${text}")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
