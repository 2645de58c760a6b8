# What an install puts where, and the Debian package that CPack makes of it
# (`cpack -G DEB`), laid out the way a Debian maintainer expects: stripped
# programs, manual pages compressed with gzip -9n, and in the documentation
# folder the copyright file, the changelog and the format description.

include(GNUInstallDirs)

set(KOBIC_PACKAGE_MAINTAINER "the kobic authors <kobic@kobic.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

# gzip -n leaves out the file name and time, so the same page always gives the
# same bytes.
set(kobic_compressed_docs)
foreach(source docs/man/kobic.1 docs/man/unkobic.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(copy ${PROJECT_BINARY_DIR}/compressed/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND kobic_compressed_docs ${copy}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${kobic_compressed_docs})

install(TARGETS kobic unkobic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/compressed/kobic.1.gz ${PROJECT_BINARY_DIR}/compressed/unkobic.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/compressed/changelog.gz docs/format.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME kobic)
set(CPACK_PACKAGE_VENDOR "the kobic authors")
set(CPACK_PACKAGE_CONTACT "${KOBIC_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exact and fast byte-oriented run-length encoder and decoder")
# The first paragraph says what the tools are for, the second when they pay off.
set(CPACK_PACKAGE_DESCRIPTION
"kobic turns any file into a KOBIC stream, a byte-oriented run-length code, and
unkobic turns the stream back into exactly the bytes it was made from. Both are
filters without options, for named files and for pipelines, and run in a few
MiB of memory whatever the size of the input.

The code pays off on data with long runs of equal bytes, such as disk images,
bitmaps and sparse files. On other data it gains little: text and programs
shrink by 4 to 13 %, and random or already compressed data grows by about
1 %. The stream carries no checksum.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
