# What an install puts where on Windows, and the archive that CPack makes of
# it (`cpack -G ZIP`): unpacked anywhere, bin/ holds the two programs and
# kobic.dll, lib/ the import library libkobic.dll.a, the static libkobic.a,
# kobic.pc (which finds its prefix from its own folder) and the CMake package,
# include/ kobic.h, and share/doc/kobic/ the README, the changelog, the
# copyright, the format, the example program and the manual pages as plain
# text, which Windows has no reader for in their own form.
find_program(kobic_groff groff)
if(NOT kobic_groff)
  message(FATAL_ERROR "groff not found: it renders the manual pages as text (apt-get install groff-base)")
endif()
set(kobic_text_pages)
foreach(page kobic.1 unkobic.1 kobic.3)
  set(text ${PROJECT_BINARY_DIR}/pages/${page}.txt)
  # Plain text: no bold, underline or overstrike, no escape sequences.
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/pages
    COMMAND ${kobic_groff} -man -Tascii -P-cbou ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${text}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
    VERBATIM)
  list(APPEND kobic_text_pages ${text})
endforeach()
add_custom_target(text_pages ALL DEPENDS ${kobic_text_pages})

install(TARGETS kobic unkobic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(FILES README.md CHANGELOG.md packaging/copyright docs/format.md ${kobic_text_pages}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
install(FILES examples/kobic_cat.c examples/CMakeLists.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        COMPONENT development)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kobic)
set(CPACK_PACKAGE_VENDOR "the kobic authors")
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_STRIP_FILES ON)
# One archive of every component, unpacked into a folder of its name.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
