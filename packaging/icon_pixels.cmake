# icon_pixels.cmake: the window's icon as a C array, window_icon_pixels.h in
# the folder given: the raw pixels render-icons.sh made from the SVG, so that
# neither the build nor the program needs an image tool. The header is
# written anew only when the pixels change.
set(ICON_PIXELS_RGBA ${CMAKE_CURRENT_LIST_DIR}/mp3-kalvorin-48.rgba)
function(write_icon_pixels out_dir)
  set(rgba ${ICON_PIXELS_RGBA})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rgba})
  file(READ ${rgba} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes a line; CMake's expressions know no counted repeat.
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
  file(WRITE ${out_dir}/window_icon_pixels.h.new
    "// Made by packaging/icon_pixels.cmake from packaging/mp3-kalvorin-48.rgba; do not edit.\n"
    "enum { kIconSize = 48 };\n"
    "static const unsigned char kIconPixels[kIconSize * kIconSize * 4] = {\n${bytes}};\n")
  configure_file(${out_dir}/window_icon_pixels.h.new ${out_dir}/window_icon_pixels.h COPYONLY)
endfunction()
