# Installing the programs (cmake --install) and the Debian package (cpack).
include(GNUInstallDirs)

if(TARGET karvelt-console)
  install(TARGETS karvelt-console RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET karvelt)
  install(TARGETS karvelt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/karvelt.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/karvelt.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md")
install(FILES ${PROJECT_SOURCE_DIR}/examples/baker.net ${PROJECT_SOURCE_DIR}/examples/example.mdl
              ${PROJECT_SOURCE_DIR}/examples/example.script
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "karvelt")
set(CPACK_PACKAGE_VENDOR "KARVELT developers")
set(CPACK_PACKAGE_CONTACT "KARVELT developers <karvelt@example.org>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "generalized blockmodeling of a network by local optimization")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KARVELT searches for clusterings of the units of a network that fit a generalized
block model best, by moving single units and exchanging pairs. It reads a network
(as a matrix or as lists of arcs or edges) and a block model, and writes a paginated
report, a partition file and an analysis file of saved clusterings.
.
The package holds the desktop program karvelt and the console program
karvelt-console, which answers the same dialogs from a script.")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# The libraries the programs link decide the dependencies where dpkg-shlibdeps can say them.
find_program(KARVELT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KARVELT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(TARGET karvelt)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6 (>= 6.2), libc6, libstdc++6, libgcc-s1")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
