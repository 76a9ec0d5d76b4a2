# The Debian package of everything installed: `cpack -G DEB` in a build folder writes
# packages/taviq_VERSION_ARCH.deb. Its dependencies come from the libraries the
# programs and the module link (dpkg-shlibdeps), so no build-only package is named.
set(CPACK_PACKAGE_NAME taviq)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision: the package is built from its own source (not native), so its
# changelog is changelog.Debian.gz; the top entry of dist/debian/changelog.in must be
# VERSION-REVISION (dist.copyright_and_changelog checks it).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "checker and stripper of DOS communications scripts, with a speech module")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "taviq checks the scripts of a DOS communications program line by line and
writes them stripped of comments and surplus blanks. zedera.so is the speech
module of that program: it turns English text into phoneme codes for a voice
driver, VOICE.EXE, which speaks them with espeak-ng. zsay speaks text through
the module from the command line.")
# The package's Maintainer field and the signature of its changelog: a role address
# by default (the one the project's commits carry), set for another release with
# -DTAVIQ_PACKAGE_MAINTAINER="Name <address>".
set(TAVIQ_PACKAGE_MAINTAINER
    "taviq maintainers <maintainers@users.noreply.c-seed-659e29c1.example>" CACHE STRING
    "Maintainer of the Debian package, as 'Name <address>'")
set(CPACK_PACKAGE_CONTACT ${TAVIQ_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TAVIQ_PACKAGE_MAINTAINER})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# What Debian asks of every package's doc folder: the machine-readable copyright file
# (dist/debian/copyright, one paragraph for each source of shipped data) and the
# changelog, signed by the maintainer and gzipped reproducibly.
set(debian_dir ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog.in ${debian_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${debian_dir}/changelog.Debian.gz
  COMMAND gzip -9nc ${debian_dir}/changelog > ${debian_dir}/changelog.Debian.gz
  DEPENDS ${debian_dir}/changelog
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${debian_dir}/changelog.Debian.gz)
find_program(SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME dist.copyright_and_changelog
  COMMAND ${SYSTEM_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/check_copyright.py
          ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright ${PROJECT_SOURCE_DIR} ${debian_dir}/changelog
          ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set_tests_properties(dist.copyright_and_changelog PROPERTIES LABELS docs)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright ${debian_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# lintian's flags that do not apply, each with its reason (the package test runs it).
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME taviq)
include(CPack)
