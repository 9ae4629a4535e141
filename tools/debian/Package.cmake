# What an installation holds and the Debian package CPack makes of it (tools/package):
#   PREFIX/games/brimselzaplex                          the program
#   PREFIX/share/games/brimselzaplex/                   its script, pictures and music, where
#                                                       the installed program looks for them
#   PREFIX/share/applications/brimselzaplex.desktop     the desktop entry
#   PREFIX/share/icons/hicolor/SIZE/apps/               the icon, scaled at build time
#   PREFIX/share/man/man6/brimselzaplex.6.gz            the manual page, made from the tables
#                                                       --help is made of
#   PREFIX/share/doc/brimselzaplex/                     copyright, changelog.gz

# The installed program is build/brimsel under its installed name; a target of its own lets the
# install strip it.
add_executable(brimselzaplex host/main.cpp)
target_compile_options(brimselzaplex PRIVATE ${BRIMSEL_WARNINGS})
target_link_libraries(brimselzaplex PRIVATE brimsel_program brimsel_runtime)
# Debian binaries bind every symbol at start so that the relocations can be read-only.
target_link_options(brimselzaplex PRIVATE "LINKER:-z,now")

add_executable(brimsel_manpage tools/manpage/main.cpp)
target_compile_options(brimsel_manpage PRIVATE ${BRIMSEL_WARNINGS})
target_link_libraries(brimsel_manpage PRIVATE brimsel_runtime)

add_executable(brimsel_iconsizes tools/iconsizes/main.cpp)
target_compile_options(brimsel_iconsizes PRIVATE ${BRIMSEL_WARNINGS})
target_link_libraries(brimsel_iconsizes PRIVATE PkgConfig::PNG)

set(BRIMSEL_MANPAGE ${CMAKE_BINARY_DIR}/man/brimselzaplex.6)
set(BRIMSEL_ICON_SIZES 16 22 24 32 48 64 128 256)
set(BRIMSEL_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(BRIMSEL_DEBIAN_SOURCE ${CMAKE_SOURCE_DIR}/tools/debian)
set(BRIMSEL_DEBIAN_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog.gz)

# gzip -n: no name or time stamp inside, so that the same page makes the same file.
add_custom_command(OUTPUT ${BRIMSEL_MANPAGE} ${BRIMSEL_MANPAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND brimsel_manpage ${BRIMSEL_MANPAGE} ${PROJECT_VERSION}
  COMMAND gzip -9nkf ${BRIMSEL_MANPAGE}
  DEPENDS brimsel_manpage
  COMMENT "Writing the manual page brimselzaplex.6")
add_custom_command(OUTPUT ${BRIMSEL_DEBIAN_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
  COMMAND gzip -9nc ${BRIMSEL_DEBIAN_SOURCE}/changelog > ${BRIMSEL_DEBIAN_CHANGELOG}
  DEPENDS ${BRIMSEL_DEBIAN_SOURCE}/changelog
  VERBATIM)
set(BRIMSEL_ICON_FILES "")
foreach(size ${BRIMSEL_ICON_SIZES})
  list(APPEND BRIMSEL_ICON_FILES ${BRIMSEL_ICON_DIR}/${size}x${size}/apps/brimselzaplex.png)
endforeach()
add_custom_command(OUTPUT ${BRIMSEL_ICON_FILES}
  COMMAND brimsel_iconsizes ${CMAKE_SOURCE_DIR}/runtime/resources/icon.png ${BRIMSEL_ICON_DIR}
          ${BRIMSEL_ICON_SIZES}
  DEPENDS brimsel_iconsizes ${CMAKE_SOURCE_DIR}/runtime/resources/icon.png
  COMMENT "Scaling the icon to the theme's sizes")
add_custom_target(brimsel_install_files ALL
  DEPENDS ${BRIMSEL_MANPAGE}.gz ${BRIMSEL_DEBIAN_CHANGELOG} ${BRIMSEL_ICON_FILES})

set(BRIMSEL_DATA_DESTINATION share/games/brimselzaplex)
install(TARGETS brimselzaplex RUNTIME DESTINATION games)
install(FILES ${CMAKE_SOURCE_DIR}/brimsel.zaplex DESTINATION ${BRIMSEL_DATA_DESTINATION})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/textures ${CMAKE_SOURCE_DIR}/music
        DESTINATION ${BRIMSEL_DATA_DESTINATION})
install(FILES ${BRIMSEL_DEBIAN_SOURCE}/brimselzaplex.desktop DESTINATION share/applications)
install(DIRECTORY ${BRIMSEL_ICON_DIR}/ DESTINATION share/icons/hicolor)
install(FILES ${BRIMSEL_MANPAGE}.gz DESTINATION share/man/man6)
install(FILES ${BRIMSEL_DEBIAN_SOURCE}/copyright ${BRIMSEL_DEBIAN_CHANGELOG}
        DESTINATION share/doc/brimselzaplex)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brimselzaplex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(BRIMSEL_PACKAGE_CONTACT "brimselzaplex developers <brimselzaplex@users.noreply.github.com>"
    CACHE STRING "The package's maintainer, as Debian writes it: Name <address>")
set(CPACK_PACKAGE_CONTACT "${BRIMSEL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demo: an audio-visual show to watch")
# The summary is the description's first line; this is the rest of it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "brimselzaplex plays a show of about three minutes to its own music: twenty
effects, from a sine plasma and a game of life to a Menger sponge full of
sparks and a closing scene of cogwheels, drawn with OpenGL to a timeline
script. It plays in a window or fullscreen, and renders offscreen without a
display into screenshots, every frame or a video.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries the program links: the renderer GL loads at run time (Mesa's, which
# also draws without any GPU or display) and the font the console and the overlays write with.
# ffmpeg encodes --video; Recommends, since the show plays without it and it brings a large
# part of a desktop's media stack with it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, libegl-mesa0, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
