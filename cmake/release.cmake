# The release is project(VERSION) alone; everything else that names it is held
# to it here, when the build is configured: kobic.h's macros, the manual pages,
# the newest release in CHANGELOG.md, and the newest entry of the Debian
# changelog (packaging/changelog), which gives the packages' Debian revision
# (kobic_debian_revision, the "1" of 0.2.0-1) and must be dated as the release.

function(kobic_release_mismatch what)
  message(FATAL_ERROR "${what}, but the release is ${PROJECT_VERSION} (CMakeLists.txt)")
endfunction()

file(STRINGS ${PROJECT_SOURCE_DIR}/include/kobic.h kobic_header_version REGEX "^#define KOBIC_VERSION_(MAJOR|MINOR|PATCH) ")
string(REGEX REPLACE "[^;]* ([0-9]+)" "\\1" kobic_header_version "${kobic_header_version}")
string(REPLACE ";" "." kobic_header_version "${kobic_header_version}")
if(NOT kobic_header_version STREQUAL PROJECT_VERSION)
  kobic_release_mismatch("include/kobic.h says version ${kobic_header_version}")
endif()

foreach(page docs/man/kobic.1 docs/man/unkobic.1 docs/man/kobic.3)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${page} title REGEX "^\\.TH " LIMIT_COUNT 1)
  if(NOT title MATCHES "\"kobic ${PROJECT_VERSION}\"")
    kobic_release_mismatch("${page} has the title line ${title}")
  endif()
endforeach()

# "## 0.2.0 (2026-12-25)": the newest release; an "Unreleased" section above it is not one.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md kobic_release_line REGEX "^## [0-9]" LIMIT_COUNT 1)
if(NOT kobic_release_line MATCHES "^## ([0-9.]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
  message(FATAL_ERROR "CHANGELOG.md: no release heading such as \"## ${PROJECT_VERSION} (YYYY-MM-DD)\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  kobic_release_mismatch("CHANGELOG.md's newest release is ${CMAKE_MATCH_1}")
endif()
set(kobic_release_date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR month "${CMAKE_MATCH_3} - 1")
list(GET months ${month} month)
math(EXPR day "${CMAKE_MATCH_4}")  # without a leading 0, as the Debian date writes it
set(kobic_debian_release_date "${day} ${month} ${CMAKE_MATCH_2}")

# "kobic (0.2.0-1) unstable; urgency=medium" ... " -- NAME <MAIL>  Fri, 25 Dec 2026 12:00:00 +0000"
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog kobic_debian_entry REGEX "^(kobic \\(| -- )" LIMIT_COUNT 2)
list(GET kobic_debian_entry 0 kobic_debian_heading)
list(GET kobic_debian_entry 1 kobic_debian_trailer)
if(NOT kobic_debian_heading MATCHES "^kobic \\(([0-9.]+)(-([0-9a-z.+~]+))?\\)")
  message(FATAL_ERROR "packaging/changelog: the first line names no version: ${kobic_debian_heading}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  kobic_release_mismatch("packaging/changelog's newest entry is for ${CMAKE_MATCH_1}")
endif()
set(kobic_debian_revision "${CMAKE_MATCH_3}")
if(NOT kobic_debian_trailer MATCHES ", ${kobic_debian_release_date} ")
  message(FATAL_ERROR "packaging/changelog's newest entry is not dated ${kobic_debian_release_date}, "
    "the day of ${PROJECT_VERSION} in CHANGELOG.md: ${kobic_debian_trailer}")
endif()
