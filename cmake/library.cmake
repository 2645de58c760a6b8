# libkobic: the shared library libkobic.so.0 (target kobic_shared, exported as
# kobic::kobic) and the static libkobic.a (kobic_static, kobic::kobic_static),
# from one set of objects.

# On a multiarch system (Debian's), the libraries go to its folder for the
# target, lib/x86_64-linux-gnu and the like, under any prefix: the dynamic
# linker, pkg-config and CMake look there under /usr/local as under /usr.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)

# The face's version is the project's: include/kobic.h spells it out for C.
file(STRINGS ${PROJECT_SOURCE_DIR}/include/kobic.h kobic_header_version REGEX "^#define KOBIC_VERSION_(MAJOR|MINOR|PATCH) ")
string(REGEX REPLACE "[^;]* ([0-9]+)" "\\1" kobic_header_version "${kobic_header_version}")
string(REPLACE ";" "." kobic_header_version "${kobic_header_version}")
if(NOT kobic_header_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "include/kobic.h says version ${kobic_header_version}, the project ${PROJECT_VERSION}")
endif()

add_library(kobic_library_objects OBJECT ${kobic_codec_sources}
  common/kobic_api.cpp encoder/kobic_encode_api.cpp decoder/kobic_decode_api.cpp decoder/kobic_decode_stream.cpp)
target_include_directories(kobic_library_objects PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
# Functions start on 64 bytes: the expander's loops ran slower on the worst
# case where the library's link put them 48 bytes past a boundary
# (docs/performance.md).
target_compile_options(kobic_library_objects PRIVATE -fno-exceptions -fno-rtti -falign-functions=64)
target_link_libraries(kobic_library_objects PRIVATE kobic_warnings)
set_target_properties(kobic_library_objects PROPERTIES
  POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

set(kobic_version_script ${PROJECT_SOURCE_DIR}/common/kobic.map)
add_library(kobic_shared SHARED $<TARGET_OBJECTS:kobic_library_objects>)
add_library(kobic_static STATIC $<TARGET_OBJECTS:kobic_library_objects>)
foreach(library kobic_shared kobic_static)
  target_include_directories(${library} INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
# Linked as C, by the C compiler's driver, which brings in no C++ runtime; and
# with every symbol resolved within it and the C library, so that one that
# needed more would fail the link. (The sanitizers' symbols come from the
# program that loads it.)
set_target_properties(kobic_shared PROPERTIES
  OUTPUT_NAME kobic VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} EXPORT_NAME kobic
  LINKER_LANGUAGE C LINK_DEPENDS ${kobic_version_script})
target_link_options(kobic_shared PRIVATE -Wl,--version-script=${kobic_version_script}
  $<$<NOT:$<OR:$<BOOL:${KOBIC_SANITIZE}>,$<BOOL:${KOBIC_FUZZ}>>>:-Wl,--no-undefined>)
set_target_properties(kobic_static PROPERTIES OUTPUT_NAME kobic EXPORT_NAME kobic_static LINKER_LANGUAGE C)
