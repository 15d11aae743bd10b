# The Debian package, made by cpack (scripts/release.sh): the two programs in
# /usr/bin, the desktop entry and the icon, the copyright; the shared
# libraries the programs link are read from them by dpkg-shlibdeps.
# Packing takes the programs as built: it does not build every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(GNUInstallDirs)
install(FILES ${VARONEL_ROOT}/LICENSE.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varonel-launcher
        RENAME copyright)
install(FILES ${VARONEL_ROOT}/desktop/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME varonel-launcher)
# A native package carries its changelog, compressed.
string(TIMESTAMP VARONEL_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${CMAKE_BINARY_DIR}/changelog "varonel-launcher (${PROJECT_VERSION}) stable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- Varonel <support@varonel.net>  ${VARONEL_RELEASE_DATE}
")
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/changelog)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varonel-launcher)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varonel-launcher)
set(CPACK_PACKAGE_VENDOR Varonel)
set(CPACK_PACKAGE_CONTACT "Varonel <support@varonel.net>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "X-Plane 12 launcher that darkens default taxiway lights")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://varonel.net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl and libarchive are loaded at the first download and unpack, so
# dpkg-shlibdeps cannot see them; the window falls back to its own font
# without Roboto.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libarchive13")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-roboto-unhinted)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Before X-Plane 12 starts, the launcher rewrites the airport data files of
the default airports and of the installed scenery packs so that taxiway
lights inside stop-bar boxes, along lead-on lines and along published taxi
networks are dark, for the companion plugin to light them again at run time.
It keeps a byte-for-byte backup of every changed file and can put every
change back exactly.

The package holds the launcher's window (varonel-launcher) and its
command-line tool (varonel-cli). A copy installed from it is updated
through the package manager, never by itself.")
include(CPack)
