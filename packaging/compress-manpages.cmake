# Run by cpack on the staged files before it packs them: the manual pages compressed as Debian
# wants them (gzip -9, without name or time stamp, so that the package is reproducible).
set(karvelt_mandir
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_KARVELT_MANDIR}")
file(GLOB karvelt_pages "${karvelt_mandir}/man*/*")
foreach(page ${karvelt_pages})
  if(NOT page MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9 -n -f "${page}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
