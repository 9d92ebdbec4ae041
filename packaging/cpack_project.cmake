# Read by cpack before it makes the packages (CPACK_PROJECT_CONFIG_FILE,
# written by CMakeLists.txt with DAYCOUNT_SHARED_LIBRARY, the built shared
# library, DAYCOUNT_LIBRARY_COMPONENT and DAYCOUNT_SHLIBDEPS_WORK, a scratch
# folder): the dependencies of the shared library's package, as
# dpkg-shlibdeps finds them in the library.  CPack finds them so for the
# other packages; for a package that holds a shared library it would also
# write maintainer scripts that run ldconfig, which the package's ldconfig
# trigger does already (and lintian warns of such scripts).
if(CPACK_GENERATOR STREQUAL "DEB")
  file(REMOVE_RECURSE ${DAYCOUNT_SHLIBDEPS_WORK})
  file(MAKE_DIRECTORY ${DAYCOUNT_SHLIBDEPS_WORK}/debian)
  string(TOUPPER ${DAYCOUNT_LIBRARY_COMPONENT} component)
  # dpkg-shlibdeps reads the package's name from a control file.
  file(WRITE ${DAYCOUNT_SHLIBDEPS_WORK}/debian/control
       "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_DEBIAN_${component}_PACKAGE_NAME}\nArchitecture: any\n")
  execute_process(COMMAND dpkg-shlibdeps -O ${DAYCOUNT_SHARED_LIBRARY}
                  WORKING_DIRECTORY ${DAYCOUNT_SHLIBDEPS_WORK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE ${DAYCOUNT_SHLIBDEPS_WORK})
  if(NOT status EQUAL 0 OR NOT out MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps ${DAYCOUNT_SHARED_LIBRARY} failed (${status}): ${out}${err}")
  endif()
  set(CPACK_DEBIAN_${component}_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
