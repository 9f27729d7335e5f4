# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it: the
# program, its desktop entry, its icons and its AppStream data, and nothing else of the build.
# The texts come from cmake/ProductIdentity.cmake and the project's version, as the program's do.
include(GNUInstallDirs)

set(BRIVELTA_PRODUCT_SUMMARY "Администрирование: календарь, клиенты, касса")
string(CONCAT BRIVELTA_PRODUCT_DESCRIPTION
    "Бривельта открывает сайт администрирования в отдельном окне: сама находит доступный адрес, "
    "без сети показывает сохранённое расписание дня, по клавишам Ctrl+N, Ctrl+F, Ctrl+1, Ctrl+2 "
    "и Ctrl+T из любой программы открывает нужный раздел, показывает уведомления сайта и остаётся "
    "в области уведомлений, когда окно закрыто.")
set(BRIVELTA_DEVELOPER "brivelta")
set(BRIVELTA_PROGRAM_NAME brivelta-desktop)
# The day the project's version was released; it changes together with project(VERSION).
set(BRIVELTA_RELEASE_DATE "2026-12-15")
# The sizes of the hicolor theme that desktops and software centres look up, beside the scalable one.
set(BRIVELTA_ICON_SIZES 16 24 32 48 64 128 256 512)

set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
set(desktop_entry ${packaging_out}/${BRIVELTA_IDENTIFIER}.desktop)
set(metainfo ${packaging_out}/${BRIVELTA_IDENTIFIER}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/desktop-entry.in ${desktop_entry} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/metainfo.xml.in ${metainfo} @ONLY)

# The icons are rendered from the logo at build time (never kept in the repository).
find_program(BRIVELTA_HOST_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(icon_folder ${packaging_out}/icons)
set(icon_files ${icon_folder}/scalable/apps/${BRIVELTA_IDENTIFIER}.svg)
foreach(size IN LISTS BRIVELTA_ICON_SIZES)
  list(APPEND icon_files ${icon_folder}/${size}x${size}/apps/${BRIVELTA_IDENTIFIER}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${BRIVELTA_HOST_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/render_hicolor_icons.py
          ${PROJECT_SOURCE_DIR}/ui/logo.svg ${icon_folder} ${BRIVELTA_IDENTIFIER} ${BRIVELTA_ICON_SIZES}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/render_hicolor_icons.py ${PROJECT_SOURCE_DIR}/ui/logo.svg
  COMMENT "Rendering the desktop icons from the logo"
  VERBATIM)
add_custom_target(brivelta_desktop_icons ALL DEPENDS ${icon_files})

install(TARGETS brivelta-desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(icon IN LISTS icon_files)
  cmake_path(RELATIVE_PATH icon BASE_DIRECTORY ${icon_folder} OUTPUT_VARIABLE relative)
  cmake_path(GET relative PARENT_PATH theme_folder)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${theme_folder})
endforeach()

# The Debian package. Its run-time dependencies are what dpkg-shlibdeps finds for the shared
# libraries the installed program links, not a list kept by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${BRIVELTA_PROGRAM_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${BRIVELTA_DEVELOPER})
set(CPACK_PACKAGE_CONTACT ${BRIVELTA_DEVELOPER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${BRIVELTA_PRODUCT_SUMMARY}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${BRIVELTA_PRODUCT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
