# packaging.cmake: desktop entry, icons, manual pages, AppStream metadata,
# copyright and changelog, and the Debian package built by CPack.
# Included from the top-level CMakeLists.txt after the program's own install rule.

# A desktop entry and a .deb mean nothing to the Windows build.
if(WIN32)
  return()
endif()

set(PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
# The component id AppStream and the desktop entry share.
set(APP_ID io.github.kalvorin.Mp3Kalvorin)
set(ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# GNUInstallDirs would name the folder after the CMake project, not the package.
set(PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/mp3-kalvorin)

# The package's maintainer: the Maintainer field and the changelog's
# signature. A build for another distribution sets its own with -D.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "mp3 Kalvorin maintainers <maintainers@kalvorin.org>"
  CACHE STRING "Maintainer of the Debian package (Name <address>)")

install(FILES ${PACKAGING_DIR}/${APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PACKAGING_DIR}/${APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PACKAGING_DIR}/mp3-kalvorin.svg DESTINATION ${ICON_DIR}/scalable/apps)
# Menus that cannot draw SVG fall back to these; render-icons.sh makes them.
foreach(size 16 32 48 128)
  install(FILES ${PACKAGING_DIR}/mp3-kalvorin-${size}.png
    DESTINATION ${ICON_DIR}/${size}x${size}/apps RENAME mp3-kalvorin.png)
endforeach()

# Manual pages and the changelog go in compressed with gzip -9n: the best
# compression lintian asks for, and no name or time stamp that would make
# two builds differ.
set(PACKAGING_OUTPUTS ${PACKAGING_OUT}/changelog.gz)
file(MAKE_DIRECTORY ${PACKAGING_OUT})
function(add_man_page source dir)
  set(page ${PACKAGING_OUT}/${dir}/mp3-kalvorin.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PACKAGING_DIR}/${source} ${page}
    COMMAND gzip -9nf ${page}
    DEPENDS ${PACKAGING_DIR}/${source}
    COMMENT "Compressing the manual page ${source}"
    VERBATIM)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${dir})
  set(PACKAGING_OUTPUTS ${PACKAGING_OUTPUTS} ${page}.gz PARENT_SCOPE)
endfunction()
add_man_page(mp3-kalvorin.1 man1)
# man picks this one under a German locale.
add_man_page(mp3-kalvorin.de.1 de/man1)

# The changelog is signed by the maintainer; a new maintainer changes the
# command, and CMake then makes the changelog anew.
add_custom_command(OUTPUT ${PACKAGING_OUT}/changelog.gz
  COMMAND bash ${PACKAGING_DIR}/debian-changelog.sh ${PROJECT_SOURCE_DIR}/CHANGELOG
    mp3-kalvorin ${CPACK_DEBIAN_PACKAGE_MAINTAINER} ${PACKAGING_OUT}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG ${PACKAGING_DIR}/debian-changelog.sh
  VERBATIM)
add_custom_target(packaging_files ALL DEPENDS ${PACKAGING_OUTPUTS})
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PACKAGING_OUT}/changelog.gz
  DESTINATION ${PACKAGE_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mp3-kalvorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "fills a USB stick or MP3 player with randomly picked files")
# CPackDeb puts the summary in front as the synopsis line.
set(CPACK_PACKAGE_DESCRIPTION
  "mp3 Kalvorin is a small window program with German labels. Give it one or
more source folders and a target folder on the stick; it copies one randomly
picked file after another until the stick has less free space left than the
percentage you set, every file has been handled, or you abort. A running
number in front of each copy's name keeps the random order when players sort
by name.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/kalvorin/mp3-kalvorin)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps reads the libraries the binary links (FLTK 1.3, X11, libstdc++)
# and writes Depends from them, so the list never drifts from the build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
