# The Debian package of everything installed: `cpack -G DEB` in a build folder writes
# packages/taviq_VERSION_ARCH.deb. Its dependencies come from the libraries the
# programs and the module link (dpkg-shlibdeps), so no build-only package is named.
set(CPACK_PACKAGE_NAME taviq)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "script checker and stripper for a DOS communications program, with a speech module")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "taviq checks the scripts of a DOS communications program line by line and
writes them stripped of comments and surplus blanks. zedera.so is the speech
module of that program: it turns English text into phoneme codes for a voice
driver, VOICE.EXE, which speaks them with espeak-ng. zsay speaks text through
the module from the command line.")
set(CPACK_PACKAGE_CONTACT "taviq maintainers <taviq@localhost>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
