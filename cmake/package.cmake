# What an install puts where, and the Debian packages that CPack makes of it
# (`cpack -G DEB`), laid out the way a Debian maintainer expects: stripped
# programs and library, manual pages compressed with gzip -9n, and in each
# package's documentation folder the copyright file and the changelog.
#
# Three components, a package each: programs (kobic: the two programs, their
# pages, the format description), library (libkobic0: libkobic.so.0) and
# development (libkobic-dev: kobic.h, the libkobic.so link, libkobic.a,
# kobic.pc, the CMake package and kobic(3)).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KOBIC_PACKAGE_MAINTAINER "the kobic authors <kobic@kobic.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

# gzip -n leaves out the file name and time, so the same page always gives the
# same bytes.
set(kobic_compressed_docs)
foreach(source docs/man/kobic.1 docs/man/unkobic.1 docs/man/kobic.3 packaging/changelog)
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

install(TARGETS kobic unkobic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(FILES ${PROJECT_BINARY_DIR}/compressed/kobic.1.gz ${PROJECT_BINARY_DIR}/compressed/unkobic.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/compressed/changelog.gz docs/format.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)

# The library, and what a program that uses it builds with.
install(TARGETS kobic_shared kobic_static EXPORT kobicTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES include/kobic.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/compressed/kobic.3.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
foreach(package libkobic0 libkobic-dev)
  set(component library)
  if(package STREQUAL libkobic-dev)
    set(component development)
  endif()
  install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/compressed/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# kobic.pc finds its folders from its own, so that it holds under any prefix
# and DESTDIR; folders given as absolute paths are written as they are.
set(kobic_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR} OR IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
  set(kobic_pc_to_prefix .)
  set(kobic_pc_includedir ${CMAKE_INSTALL_FULL_INCLUDEDIR})
  set(kobic_pc_libdir ${CMAKE_INSTALL_FULL_LIBDIR})
else()
  file(RELATIVE_PATH kobic_pc_to_prefix /root/${kobic_pc_dir} /root)
  string(REGEX REPLACE "/$" "" kobic_pc_to_prefix "${kobic_pc_to_prefix}")
  set(kobic_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  set(kobic_pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
configure_file(packaging/kobic.pc.in ${PROJECT_BINARY_DIR}/kobic.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kobic.pc DESTINATION ${kobic_pc_dir} COMPONENT development)

# find_package(kobic): kobic::kobic and kobic::kobic_static.
set(kobic_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kobic)
install(EXPORT kobicTargets NAMESPACE kobic:: DESTINATION ${kobic_cmake_dir} COMPONENT development)
configure_package_config_file(packaging/kobicConfig.cmake.in ${PROJECT_BINARY_DIR}/kobicConfig.cmake
  INSTALL_DESTINATION ${kobic_cmake_dir})
# The soname is the major version, and so is what a newer release keeps.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kobicConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kobicConfig.cmake ${PROJECT_BINARY_DIR}/kobicConfigVersion.cmake
        DESTINATION ${kobic_cmake_dir} COMPONENT development)

set(CPACK_PACKAGE_NAME kobic)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development)
set(CPACK_PACKAGE_VENDOR "the kobic authors")
set(CPACK_PACKAGE_CONTACT "${KOBIC_PACKAGE_MAINTAINER}")
# Each package's description is its own, summary line first; with no summary
# for them all, CPack adds none of its own to each.
set(kobic_programs_summary "exact and fast byte-oriented run-length encoder and decoder")
# The first paragraph says what the tools are for, the second when they pay off.
set(kobic_programs_description
"kobic turns any file into a KOBIC stream, a byte-oriented run-length code, and
unkobic turns the stream back into exactly the bytes it was made from. Both are
filters without options, for named files and for pipelines, and run in a few
MiB of memory whatever the size of the input.

The code pays off on data with long runs of equal bytes, such as disk images,
bitmaps and sparse files. On other data it gains little: text and programs
shrink by 4 to 13 %, and random or already compressed data grows by about
1 %. The stream carries no checksum.")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME kobic)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${kobic_programs_summary}\n${kobic_programs_description}")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)

set(kobic_library_paragraph
"libkobic is the codec of kobic and unkobic as a C library: one call encodes
or decodes a whole buffer, and streaming calls take data of any size in
pieces, in fixed memory. It gives exactly the programs' streams and bytes,
allocates nothing and does no I/O.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libkobic0)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "KOBIC run-length stream codec, shared library
${kobic_library_paragraph}

This package holds the shared library.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The symbols libkobic.so.0 exports, with the release that brought each, the
# shlibs entry beside them, and ldconfig run through its trigger. Its Depends
# come from packaging/cpack_project.cmake.in.
foreach(control symbols shlibs triggers)
  configure_file(packaging/libkobic0.${control} ${PROJECT_BINARY_DIR}/deb-control/${control} COPYONLY)
  list(APPEND CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb-control/${control})
endforeach()
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
set(kobic_shared_library $<TARGET_FILE:kobic_shared>)
configure_file(packaging/cpack_project.cmake.in ${PROJECT_BINARY_DIR}/cpack_project.cmake.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/cpack_project.cmake INPUT ${PROJECT_BINARY_DIR}/cpack_project.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project.cmake)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkobic-dev)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "KOBIC run-length stream codec, development files
${kobic_library_paragraph}

This package holds the header kobic.h, the static library, the files for
pkg-config and for CMake's find_package, and the manual page kobic(3).")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libkobic0 (= ${PROJECT_VERSION})")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
