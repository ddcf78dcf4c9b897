# The Debian package (cpack -G DEB, or scripts/package.sh): the three programs, the wire
# helper, their data, the desktop files, the monitor service (installed, not enabled) and
# its defaults file; the library dependencies (libmosquitto among them) are found by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zv350)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ZV350 developers <maintainers@zv350.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "manage HomePlug powerline Ethernet adapters")
set(CPACK_PACKAGE_DESCRIPTION
    "Lists the powerline adapter wired to each network card and the adapters
reached through it on the same mains wiring, with name, MAC address, rate
and link quality; makes the network private with a network password, adds
adapters by their device password, renames and deletes them, upgrades
firmware, restores factory defaults and writes a diagnostics report.
Works with HomePlug AV, HomePlug 1.0 and HomePlug Turbo adapters. Comes
with a command-line front end (zv350ctl) and an adapter simulator (plcsim)
that runs the program without adapters.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zv350.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# setcap and addgroup, which the post-install step runs for the wire helper; the font that
# has the window's characters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin, adduser, fonts-wqy-microhei | fonts-noto-cjk")
# Qt's own buttons and dialogs in Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# conffiles: the monitor service's defaults file is the administrator's once edited.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/postinst ${PROJECT_SOURCE_DIR}/cmake/debian/postrm
    ${PROJECT_SOURCE_DIR}/cmake/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
