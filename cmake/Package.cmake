# Installing the show and packing it as a Debian package:
#   cmake --build build/release --target package   writes selvara_<version>_amd64.deb
# The installed tree keeps the Debian layout for games: the executables in <prefix>/games, the baked data
# in <prefix>/share/games/selvara/data (found from the executable, see src/demo/DataFolder.h), with a menu
# entry, icons, AppStream metainfo, manual pages and the copyright file. Everything generated (data, icons)
# comes from the build, as for the build tree.
set(SELVARA_APP_ID "org.selvara.Selvara")
set(SELVARA_MAINTAINER "Selvara developers <selvara@selvara.invalid>" CACHE STRING
  "Maintainer name and address in the package's control file")
set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(PACKAGE_OUT ${CMAKE_BINARY_DIR}/packaging)

# Icons from the content tool; manual pages and the changelog carry the version and are compressed as
# Debian wants them (gzip -9, no name or time stamp, so the same input gives the same bytes).
configure_file(${PACKAGING_DIR}/selvara.6.in ${PACKAGE_OUT}/selvara.6 @ONLY)
configure_file(${PACKAGING_DIR}/selvara-capture.6.in ${PACKAGE_OUT}/selvara-capture.6 @ONLY)
configure_file(${PACKAGING_DIR}/changelog.in ${PACKAGE_OUT}/changelog @ONLY)
configure_file(${PACKAGING_DIR}/selvara.metainfo.xml.in ${PACKAGE_OUT}/${SELVARA_APP_ID}.metainfo.xml @ONLY)
# The menu entry is named after the executable: that is the application id the show's window and its
# setup dialog give a Wayland compositor, so the desktop matches them to the entry and its icon.
configure_file(${PACKAGING_DIR}/selvara.desktop ${PACKAGE_OUT}/selvara.desktop COPYONLY)
set(PACKAGE_COMPRESSED)
foreach(page selvara.6 selvara-capture.6 changelog)
  add_custom_command(
    OUTPUT ${PACKAGE_OUT}/${page}.gz
    COMMAND gzip -9nkf ${PACKAGE_OUT}/${page}
    DEPENDS ${PACKAGE_OUT}/${page})
  list(APPEND PACKAGE_COMPRESSED ${PACKAGE_OUT}/${page}.gz)
endforeach()
add_custom_command(
  OUTPUT ${PACKAGE_OUT}/selvara.png ${PACKAGE_OUT}/selvara.svg
  COMMAND selvara-bake --icons ${PACKAGE_OUT}
  DEPENDS selvara-bake
  COMMENT "Drawing the desktop icons")
add_custom_target(package_files ALL DEPENDS ${PACKAGE_COMPRESSED} ${PACKAGE_OUT}/selvara.png)

set(READ_ONLY OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(EXECUTABLE ${READ_ONLY} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
install(TARGETS selvara RUNTIME DESTINATION games)
if(TARGET selvara-capture)
  install(TARGETS selvara-capture RUNTIME DESTINATION games)
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/data DESTINATION share/games/selvara
  FILE_PERMISSIONS ${READ_ONLY} DIRECTORY_PERMISSIONS ${EXECUTABLE})
install(FILES ${PACKAGE_OUT}/selvara.desktop DESTINATION share/applications PERMISSIONS ${READ_ONLY})
install(FILES ${PACKAGE_OUT}/${SELVARA_APP_ID}.metainfo.xml DESTINATION share/metainfo PERMISSIONS ${READ_ONLY})
install(FILES ${PACKAGE_OUT}/selvara.png DESTINATION share/icons/hicolor/256x256/apps PERMISSIONS ${READ_ONLY})
install(FILES ${PACKAGE_OUT}/selvara.svg DESTINATION share/icons/hicolor/scalable/apps PERMISSIONS ${READ_ONLY})
install(FILES ${PACKAGE_OUT}/selvara.6.gz ${PACKAGE_OUT}/selvara-capture.6.gz DESTINATION share/man/man6
  PERMISSIONS ${READ_ONLY})
install(FILES ${PACKAGING_DIR}/copyright ${PACKAGE_OUT}/changelog.gz DESTINATION share/doc/selvara
  PERMISSIONS ${READ_ONLY})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME selvara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual show in OpenGL")
set(CPACK_PACKAGE_DESCRIPTION
  "Selvara is a real-time audiovisual show for the Linux desktop: seven 3D scenes
rendered with OpenGL 3.3 through a deferred renderer and a chain of post
effects, timed in beats against its own soundtrack, for about four and a
half minutes. A setup dialog chooses the window or full screen before it plays.
.
The package also holds selvara-capture, which renders chosen beats of the
show to PNG files, a contact sheet or a video (with ffmpeg).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SELVARA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens EGL itself, at run time, for a Wayland window; nothing links it, so it is named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, xvfb")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
