# packaging.cmake: desktop entry, icons and the Debian package built by CPack.
# Included from the top-level CMakeLists.txt after the program's own install rule.

# A desktop entry and a .deb mean nothing to the Windows build.
if(WIN32)
  return()
endif()

set(PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

install(FILES ${PACKAGING_DIR}/mp3-kalvorin.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PACKAGING_DIR}/mp3-kalvorin.svg DESTINATION ${ICON_DIR}/scalable/apps)
# Menus that cannot draw SVG fall back to these; render-icons.sh makes them.
foreach(size 48 128)
  install(FILES ${PACKAGING_DIR}/mp3-kalvorin-${size}.png
    DESTINATION ${ICON_DIR}/${size}x${size}/apps RENAME mp3-kalvorin.png)
endforeach()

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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "mp3 Kalvorin maintainers <maintainers@mp3-kalvorin.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps reads the libraries the binary links (FLTK 1.3, X11, libstdc++)
# and writes Depends from them, so the list never drifts from the build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
