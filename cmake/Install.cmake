# What `cmake --install` puts in place (GNUInstallDirs), and the Debian package `make deb` builds with
# CPack. The program finds its data under share/talonyx relative to its own folder, so an install into
# a DESTDIR or another prefix runs as it is.
include(GNUInstallDirs)
# An install (and cpack) needs the program, not the tests and benchmarks of `all`.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TALONYX_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/talonyx)
file(RELATIVE_PATH TALONYX_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/talonyx)
target_compile_definitions(talonyx_platform PRIVATE TALONYX_INSTALL_DATADIR="${CMAKE_INSTALL_FULL_DATADIR}/talonyx"
                           TALONYX_DATA_FROM_BIN="${TALONYX_DATA_FROM_BIN}")

install(TARGETS talonyx talonyx-audio-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/skin ${PROJECT_SOURCE_DIR}/DefaultData DESTINATION ${TALONYX_DATA_SUBDIR})
# Only font files put into Font/ of the sources go with the program; the system's fonts that a build
# tree links in stand in when installed too (the package recommends them).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Font/ DESTINATION ${TALONYX_DATA_SUBDIR}/Font FILES_MATCHING PATTERN "*.ttf"
        PATTERN "*.otf")

install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.talonyx.Talonyx.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.talonyx.Talonyx.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# udev reads lib/udev/rules.d below the prefix (/usr/lib/udev/rules.d), not the multiarch libdir.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-talonyx.rules DESTINATION lib/udev/rules.d)

set(TALONYX_ICON ${PROJECT_SOURCE_DIR}/skin/images/talonyx.svg)
set(TALONYX_ICON_SIZES 16 24 32 48 64 128 256)
find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
add_executable(talonyx_render_icon ${PROJECT_SOURCE_DIR}/packaging/render_icon.cpp)
target_link_libraries(talonyx_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(icon_outputs)
foreach(size ${TALONYX_ICON_SIZES})
    list(APPEND icon_outputs ${CMAKE_BINARY_DIR}/icons/${size}x${size}/talonyx.png)
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
                   COMMAND talonyx_render_icon ${TALONYX_ICON} ${CMAKE_BINARY_DIR}/icons ${TALONYX_ICON_SIZES}
                   DEPENDS talonyx_render_icon ${TALONYX_ICON} COMMENT "Rendering the icon's PNG sizes")
# Part of the program's build, so that an install after `make build` finds them.
add_custom_target(talonyx_icons ALL DEPENDS ${icon_outputs})
add_dependencies(talonyx talonyx_icons)
install(FILES ${TALONYX_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${TALONYX_ICON_SIZES})
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/talonyx.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# make deb: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME talonyx)
set(CPACK_PACKAGE_VENDOR TALONYX)
set(CPACK_PACKAGE_CONTACT "TALONYX <support@talonyx.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configure TALONYX keyboards, mice, mouse pads and headsets")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs a platform plugin, which no shared library of the program names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-core")
set(CPACK_STRIP_FILES ON)
# udev applies the new rule to the devices already plugged in; the icon cache and the desktop
# database are refreshed by Debian's triggers.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
