# cmake -DOUTPUT=file.cpp -DHEADER=folder/header.hpp -DNAMESPACE=brivelta::x -DINPUTS="a.js|b.js" -P EmbedText.cmake
# (the list separated by "|"). Writes each input as a constant text of the program, named by
# its file name without the extension: a.js becomes NAMESPACE::a, declared in HEADER.
get_filename_component(folder ${HEADER} DIRECTORY)
set(body "// Generated from src/${folder}/*.js at build time; do not edit.\n")
string(APPEND body "#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n\n")
string(REPLACE "|" ";" INPUTS "${INPUTS}")
foreach(input IN LISTS INPUTS)
  file(READ ${input} text)
  string(FIND "${text}" ")brivelta_js\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${input} contains the raw-string delimiter")
  endif()
  get_filename_component(name ${input} NAME_WE)
  string(APPEND body "extern const std::string_view ${name} = R\"brivelta_js(${text})brivelta_js\";\n")
endforeach()
string(APPEND body "\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT}.tmp "${body}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
