# Installing the programs (cmake --install) and the Debian package (cpack).
include(GNUInstallDirs)

if(TARGET karvelt-console)
  install(TARGETS karvelt-console RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/man/karvelt-console.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET karvelt)
  install(TARGETS karvelt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/man/karvelt.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/karvelt.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/karvelt.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
set(CPACK_PACKAGE_CONTACT "KARVELT developers <karvelt@example.org>"
    CACHE STRING "Maintainer of the Debian package")
# Not chosen yet: a placeholder until the project settles its license.
set(KARVELT_LICENSE "GPL-3.0-or-later"
    CACHE STRING "License of KARVELT, as an SPDX identifier, for the copyright file")
set(KARVELT_COPYRIGHT_YEARS "2026")
# The date of the release that the Debian changelog records (RFC 5322, as dpkg wants it).
set(KARVELT_RELEASE_DATE "Fri, 25 Dec 2026 00:00:00 +0000")

# The manual pages carry the version and the date of the release (as 2026-12-25).
set(karvelt_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
string(REGEX MATCH "([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+)" karvelt_date "${KARVELT_RELEASE_DATE}")
set(karvelt_day ${CMAKE_MATCH_1})
set(karvelt_year ${CMAKE_MATCH_3})
list(FIND karvelt_months "${CMAKE_MATCH_2}" karvelt_month)
math(EXPR karvelt_month "${karvelt_month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" karvelt_month "${karvelt_month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" karvelt_day "${karvelt_day}")
set(KARVELT_MAN_DATE "${karvelt_year}-${karvelt_month}-${karvelt_day}")
foreach(page karvelt-console.1 karvelt.1)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/man/${page}.in
                 ${PROJECT_BINARY_DIR}/packaging/man/${page} @ONLY)
endforeach()

# Debian's copyright format: the licenses Debian ships are referred to, not copied.
string(REGEX MATCH "^(L?GPL-[23](\\.[01])?|Apache-2\\.0|MPL-2\\.0|CC0-1\\.0)" karvelt_common_license
       "${KARVELT_LICENSE}")
if(karvelt_common_license)
  string(REGEX REPLACE "^(L?GPL-[23])\\.0$" "\\1" karvelt_common_license "${karvelt_common_license}")
  set(KARVELT_LICENSE_TEXT
      " On Debian systems, the full text of this license can be found in\n /usr/share/common-licenses/${karvelt_common_license}.")
else()
  set(KARVELT_LICENSE_TEXT " The terms of this license are given with the source of KARVELT.")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
# Debian wants the changelog of a package compressed, reproducibly (no name, no time stamp).
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog
                OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.json" PATTERN "*.svg")
# The whole cookbook: the example problem, every model and script of the guide, the study
# recipes (whose scripts stay executable).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        USE_SOURCE_PERMISSIONS)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "karvelt")
set(CPACK_PACKAGE_VENDOR "KARVELT developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "generalized blockmodeling of a network by local optimization")
# Lines of the long description stay within 80 columns once dpkg indents them by one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KARVELT searches for clusterings of the units of a network that fit a
generalized block model best, by moving single units and exchanging pairs.
It reads a network (as a matrix or as lists of arcs or edges) and a block
model, and writes a paginated report, a partition file and an analysis file
of saved clusterings.
.
The package holds the desktop program karvelt and the console program
karvelt-console, which answers the same dialogs from a script.")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Debian wants manual pages compressed; cmake --install leaves them as they are.
set(CPACK_KARVELT_MANDIR ${CMAKE_INSTALL_MANDIR})
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress-manpages.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# The libraries the programs link decide the dependencies where dpkg-shlibdeps can say them.
find_program(KARVELT_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(KARVELT_DEB_DEPENDS "")
if(KARVELT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(TARGET karvelt)
  set(KARVELT_DEB_DEPENDS "libqt6widgets6 (>= 6.2), libc6, libstdc++6, libgcc-s1")
else()
  set(KARVELT_DEB_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
# The Python module is built for one Python version; the helpers beside it import numpy.
if(TARGET karvelt_python AND KARVELT_PYTHON_DEPENDS)
  if(KARVELT_DEB_DEPENDS)
    string(APPEND KARVELT_DEB_DEPENDS ", ${KARVELT_PYTHON_DEPENDS}")
  else()
    set(KARVELT_DEB_DEPENDS "${KARVELT_PYTHON_DEPENDS}")
  endif()
endif()
if(KARVELT_DEB_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KARVELT_DEB_DEPENDS}")
endif()
include(CPack)
