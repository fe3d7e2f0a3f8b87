# windows_package.cmake: the portable package of the Windows program, a ZIP
# with the .exe, a short README in German and English and both licences;
# and, where makensis is at hand, the installer with the same four files.
# Included from the top-level CMakeLists.txt in the Windows build.

set(WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})

# FLTK's licence travels with the program FLTK is linked into. A tarball's
# tree has it as COPYING; MSYS2 installs it under share/licenses.
set(FLTK_LICENCE "" CACHE FILEPATH "FLTK's licence text (COPYING)")
if(NOT FLTK_LICENCE)
  find_file(FLTK_LICENCE_FOUND NAMES COPYING
    PATHS ${FLTK_DIR}/../../share/licenses/fltk ${FLTK_DIR}/../../share/doc/fltk ${FLTK_DIR}/..
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  set(FLTK_LICENCE ${FLTK_LICENCE_FOUND})
endif()
if(NOT EXISTS "${FLTK_LICENCE}")
  message(FATAL_ERROR "FLTK's licence text was not found: give its COPYING with -DFLTK_LICENCE=PATH")
endif()

# Notepad of older Windows shows a file without CR as one long line.
function(copy_as_windows_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

set(ZIP_DIR ${PROJECT_BINARY_DIR}/zip)
file(MAKE_DIRECTORY ${ZIP_DIR})
copy_as_windows_text(${WINDOWS_DIR}/README.txt ${ZIP_DIR}/README.txt)
copy_as_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${ZIP_DIR}/LICENSE.txt)
copy_as_windows_text(${FLTK_LICENCE} ${ZIP_DIR}/FLTK-LICENSE.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${WINDOWS_DIR}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE ${FLTK_LICENCE})

set(WINDOWS_ZIP ${PROJECT_BINARY_DIR}/mp3-kalvorin-windows.zip)
set(ZIP_FILES mp3-kalvorin.exe README.txt LICENSE.txt FLTK-LICENSE.txt)
add_custom_command(OUTPUT ${WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:main> ${ZIP_DIR}/mp3-kalvorin.exe
  COMMAND ${CMAKE_COMMAND} -E remove -f ${WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${WINDOWS_ZIP} --format=zip ${ZIP_FILES}
  WORKING_DIRECTORY ${ZIP_DIR}
  DEPENDS main ${ZIP_DIR}/README.txt ${ZIP_DIR}/LICENSE.txt ${ZIP_DIR}/FLTK-LICENSE.txt
  COMMENT "Packing mp3-kalvorin-windows.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${WINDOWS_ZIP})

# Debian's nsis gives makensis; without it there is no installer, only the ZIP.
find_program(MAKENSIS makensis)
if(MAKENSIS)
  set(WINDOWS_SETUP ${PROJECT_BINARY_DIR}/mp3-kalvorin-setup.exe)
  add_custom_command(OUTPUT ${WINDOWS_SETUP}
    COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DEXE=$<TARGET_FILE:main>
      -DICON=${WINDOWS_DIR}/mp3-kalvorin.ico -DREADME=${ZIP_DIR}/README.txt
      -DLICENSE=${ZIP_DIR}/LICENSE.txt -DFLTK_LICENSE=${ZIP_DIR}/FLTK-LICENSE.txt
      -DOUTFILE=${WINDOWS_SETUP} ${WINDOWS_DIR}/mp3-kalvorin.nsi
    DEPENDS main ${WINDOWS_DIR}/mp3-kalvorin.nsi ${WINDOWS_DIR}/mp3-kalvorin.ico
      ${ZIP_DIR}/README.txt ${ZIP_DIR}/LICENSE.txt ${ZIP_DIR}/FLTK-LICENSE.txt
    COMMENT "Making the installer mp3-kalvorin-setup.exe"
    VERBATIM)
  add_custom_target(windows_setup ALL DEPENDS ${WINDOWS_SETUP})
else()
  message(STATUS "no makensis (Debian's nsis): no installer, only the ZIP")
endif()
