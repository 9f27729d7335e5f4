# What the product is called and how the desktop knows it, defined once. The version is the
# project's own (project() in CMakeLists.txt). The program's constants are generated from these
# values (context/product_identity.hpp), and so are the desktop entry, the AppStream data and the
# Debian package (cmake/Packaging.cmake): none of them can drift from what the program reports.
set(BRIVELTA_PRODUCT_NAME "Бривельта")
set(BRIVELTA_IDENTIFIER "ru.brivelta.desktop")

set(BRIVELTA_GENERATED_INCLUDE ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/src/context/product_identity.hpp.in
               ${BRIVELTA_GENERATED_INCLUDE}/context/product_identity.hpp @ONLY)
add_library(brivelta_product_identity INTERFACE)
target_include_directories(brivelta_product_identity INTERFACE ${BRIVELTA_GENERATED_INCLUDE})
