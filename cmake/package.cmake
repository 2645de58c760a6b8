# What an install puts where, and the Debian packages that CPack makes of it
# (`cpack -G DEB`), laid out the way a Debian maintainer expects: stripped
# programs and library, manual pages compressed with gzip -9n, and in each
# package's documentation folder the copyright file, the release's changelog
# (CHANGELOG.md, as changelog.gz) and the Debian one (changelog.Debian.gz).
#
# Three components, a package each: programs (kobic: the two programs, their
# pages, the format description, the shared-mime-info entry), library
# (libkobic0: libkobic.so.0) and development (libkobic-dev: kobic.h, the
# libkobic.so link, libkobic.a, kobic.pc, the CMake package, kobic(3) and the
# example program). The library's two are Multi-Arch: same, so every file they
# do not hold under the target's library folder is the same on every machine;
# the packages are the same, byte for byte, from one build to the next
# (packaging/cpack_project.cmake.in).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KOBIC_PACKAGE_MAINTAINER "the kobic authors <kobic@kobic.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

if(WIN32)
  include(cmake/package_windows.cmake)
else()
  # gzip -n leaves out the file name and time, so the same page always gives the
  # same bytes.
  set(kobic_compressed_docs)
  foreach(source_and_name docs/man/kobic.1:kobic.1 docs/man/unkobic.1:unkobic.1 docs/man/kobic.3:kobic.3
          CHANGELOG.md:changelog packaging/changelog:changelog.Debian)
    string(REPLACE ":" ";" source_and_name ${source_and_name})
    list(GET source_and_name 0 source)
    list(GET source_and_name 1 name)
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
  set(kobic_package_docs packaging/copyright ${PROJECT_BINARY_DIR}/compressed/changelog.gz
      ${PROJECT_BINARY_DIR}/compressed/changelog.Debian.gz)
  install(FILES ${kobic_package_docs} docs/format.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
  # So that file managers and xdg-mime know a KOBIC stream (update-mime-database
  # runs on it through the shared-mime-info package's trigger).
  install(FILES packaging/kobic-mime.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages RENAME kobic.xml
          COMPONENT programs)
endif()

# The library, and what a program that uses it builds with.
install(TARGETS kobic_shared kobic_static EXPORT kobicTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES include/kobic.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
if(NOT WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/compressed/kobic.3.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
  foreach(package libkobic0 libkobic-dev)
    set(component library)
    if(package STREQUAL libkobic-dev)
      set(component development)
    endif()
    install(FILES ${kobic_package_docs} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endforeach()
  install(FILES examples/kobic_cat.c examples/CMakeLists.txt
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libkobic-dev/examples COMPONENT development)
endif()

# kobic.pc names the prefix the install goes to (for a package, /usr, where
# pkg-config leaves the system's folders out of what it prints), so it is
# written when the install runs: --prefix, and CPack's prefix, are known only then.
set(kobic_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
install(CODE "
  set(kobic_pc_source \"${PROJECT_SOURCE_DIR}/packaging/kobic.pc.in\")
  set(kobic_pc_file \"${PROJECT_BINARY_DIR}/pkgconfig/kobic.pc\")
  set(kobic_pc_includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(kobic_pc_libdir \"${CMAKE_INSTALL_LIBDIR}\")
  set(PROJECT_VERSION ${PROJECT_VERSION})
  set(kobic_pc_relocatable ${WIN32})
  include(\"${PROJECT_SOURCE_DIR}/packaging/kobic_pc.cmake\")" COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/kobic.pc DESTINATION ${kobic_pc_dir} COMPONENT development)

# find_package(kobic): kobic::kobic and kobic::kobic_static.
set(kobic_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kobic)
install(EXPORT kobicTargets NAMESPACE kobic:: DESTINATION ${kobic_cmake_dir} COMPONENT development)
configure_package_config_file(packaging/kobicConfig.cmake.in ${PROJECT_BINARY_DIR}/kobicConfig.cmake
  INSTALL_DESTINATION ${kobic_cmake_dir})
# The soname is the major version, and so is what a newer release keeps.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kobicConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kobicConfig.cmake ${PROJECT_BINARY_DIR}/kobicConfigVersion.cmake
        DESTINATION ${kobic_cmake_dir} COMPONENT development)

if(WIN32)
  return()  # the archive's settings are in cmake/package_windows.cmake
endif()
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
# CPack of CMake 3.25 writes no Multi-Arch field: each package's line follows
# its Section's.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION "utils\nMulti-Arch: foreign")

set(kobic_library_paragraph
"libkobic is the codec of kobic and unkobic as a C library: one call encodes
or decodes a whole buffer, and streaming calls take data of any size in
pieces, in fixed memory. It gives exactly the programs' streams and bytes,
allocates nothing and does no I/O.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libkobic0)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "KOBIC run-length stream codec, shared library
${kobic_library_paragraph}

This package holds the shared library.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION "libs\nMulti-Arch: same")
# The symbols libkobic.so.0 exports, with the release that brought each, the
# shlibs entry beside them, and ldconfig run through its trigger.
foreach(control symbols shlibs triggers)
  configure_file(packaging/libkobic0.${control} ${PROJECT_BINARY_DIR}/deb-control/${control} COPYONLY)
  list(APPEND CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb-control/${control})
endforeach()
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# python3-kobic (KOBIC_PYTHON): the module kobic, for the Python it was built
# for, over libkobic0; its Depends come from packaging/cpack_project.cmake.in.
if(KOBIC_PYTHON)
  install(FILES ${kobic_package_docs} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-kobic COMPONENT python)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-kobic)
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "KOBIC run-length stream codec, Python 3 module
The module kobic reads and writes KOBIC streams as the standard library's gzip,
bz2 and lzma modules do theirs: compress() and decompress(), streaming
KobicCompressor and KobicDecompressor objects, and open() and KobicFile for
files, in binary and text modes, which tarfile and shutil take as they are.
It calls libkobic, so its streams and bytes are exactly those of kobic and
unkobic.")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(kobic_python_extension $<TARGET_FILE:kobic_python>)
  math(EXPR kobic_python_next "${Python3_VERSION_MINOR} + 1")
  set(kobic_python_depends "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${kobic_python_next})")
  set(kobic_library_shlibs ${PROJECT_SOURCE_DIR}/packaging/libkobic0.shlibs)
endif()

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkobic-dev)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "KOBIC run-length stream codec, development files
${kobic_library_paragraph}

This package holds the header kobic.h, the static library, the files for
pkg-config and for CMake's find_package, the manual page kobic(3) and an
example program.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION "libdevel\nMulti-Arch: same")

# The Debian revision is the newest entry's of packaging/changelog (cmake/release.cmake).
if(kobic_debian_revision)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${kobic_debian_revision})
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libkobic0 (= ${PROJECT_VERSION}-${kobic_debian_revision})")
else()
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libkobic0 (= ${PROJECT_VERSION})")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Depends of kobic and of libkobic0, the architecture and the time come
# from packaging/cpack_project.cmake.in, when cpack runs; CPack's own scan is
# left off, as it would add maintainer scripts that call ldconfig, which the
# library's trigger does instead, and cannot name a foreign target's C library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(kobic_scanned_programs "$<TARGET_FILE:kobic>;$<TARGET_FILE:unkobic>")
set(kobic_scanned_library "$<TARGET_FILE:kobic_shared>")
# A foreign target's libraries, which dpkg-shlibdeps is to look in first.
set(kobic_target_library_dirs)
if(CMAKE_CROSSCOMPILING)
  foreach(root IN LISTS CMAKE_FIND_ROOT_PATH)
    list(APPEND kobic_target_library_dirs ${root}/lib)
  endforeach()
endif()
configure_file(packaging/cpack_project.cmake.in ${PROJECT_BINARY_DIR}/cpack_project.cmake.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/cpack_project.cmake INPUT ${PROJECT_BINARY_DIR}/cpack_project.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project.cmake)
include(CPack)
