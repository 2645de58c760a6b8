# The command-line tests: the built programs run from bash, as a user runs
# them (tests/cli_harness.h), with the small helpers that some cases need.
# Included by tests/CMakeLists.txt, and, for programs built for Windows, by
# tests/cli_host/CMakeLists.txt, which builds these for this machine.
#
# It takes: kobic_source_dir; kobic_run, unkobic_run, kobic_workers_run and
# unkobic_workers_run, paths a shell runs the programs by (through the
# emulator where there is one); kobic_binary and unkobic_binary, the programs
# themselves; kobic_emulator_command; kobic_target_system, the system the
# programs are built for (CMAKE_SYSTEM_NAME); kobic_release, the project's
# version; kobic_cli_depends, the targets to build first; and the timeouts.
set(kobic_tests_dir ${kobic_source_dir}/tests)

# The plain transcriptions of the rules, which the main build has already.
if(NOT TARGET kobic_reference)
  add_library(kobic_reference STATIC ${kobic_tests_dir}/reference_packetiser.cpp
    ${kobic_tests_dir}/reference_expander.cpp)
  target_include_directories(kobic_reference PUBLIC ${kobic_source_dir})
  target_link_libraries(kobic_reference PRIVATE kobic_warnings)
endif()

add_executable(nonblocking ${kobic_tests_dir}/nonblocking.cpp)
add_executable(pty ${kobic_tests_dir}/pty.cpp)
target_link_libraries(pty PRIVATE kobic_warnings)
add_executable(extents ${kobic_tests_dir}/extents.cpp)
target_link_libraries(extents PRIVATE kobic_warnings)
add_executable(gives_nameless ${kobic_tests_dir}/gives_nameless.cpp)
target_link_libraries(gives_nameless PRIVATE kobic_warnings)
kobic_runnable_path(nonblocking_run nonblocking)
kobic_runnable_path(pty_run pty)
kobic_runnable_path(extents_run extents)
kobic_runnable_path(gives_nameless_run gives_nameless)

add_library(kobic_cli_harness STATIC ${kobic_tests_dir}/cli_harness.cpp ${kobic_tests_dir}/cli_skips.cpp)
target_include_directories(kobic_cli_harness PUBLIC ${kobic_source_dir})
target_link_libraries(kobic_cli_harness PUBLIC GTest::gtest PRIVATE kobic_warnings)
target_compile_definitions(kobic_cli_harness PRIVATE
  KOBIC_PATH="${kobic_run}" UNKOBIC_PATH="${unkobic_run}" NONBLOCKING_PATH="${nonblocking_run}"
  PTY_PATH="${pty_run}" EXTENTS_PATH="${extents_run}" GIVES_NAMELESS_PATH="${gives_nameless_run}"
  KOBIC_WORKERS_PATH="${kobic_workers_run}"
  UNKOBIC_WORKERS_PATH="${unkobic_workers_run}" KOBIC_BINARY="${kobic_binary}"
  UNKOBIC_BINARY="${unkobic_binary}" KOBIC_EMULATOR="${kobic_emulator_command}"
  KOBIC_TARGET_SYSTEM="${kobic_target_system}")
add_dependencies(kobic_cli_harness nonblocking pty extents gives_nameless ${kobic_cli_depends})

add_executable(kobic_cli_tests ${kobic_tests_dir}/cli_harness_test.cpp ${kobic_tests_dir}/frame_cli_test.cpp
  ${kobic_tests_dir}/kobic_cli_test.cpp ${kobic_tests_dir}/unkobic_cli_test.cpp ${kobic_tests_dir}/format_doc_test.cpp
  ${kobic_tests_dir}/sparse_input_test.cpp ${kobic_tests_dir}/expanders_test.cpp ${kobic_tests_dir}/windows_cli_test.cpp)
target_link_libraries(kobic_cli_tests PRIVATE kobic_cli_harness kobic_reference kobic_warnings GTest::gtest_main)
target_compile_definitions(kobic_cli_tests PRIVATE KOBIC_SOURCE_DIR="${kobic_source_dir}" KOBIC_RELEASE="${kobic_release}")
gtest_discover_tests(kobic_cli_tests PROPERTIES TIMEOUT ${kobic_test_timeout} DISCOVERY_TIMEOUT ${kobic_test_timeout})

add_executable(kobic_slow_tests ${kobic_tests_dir}/large_input_test.cpp)
target_link_libraries(kobic_slow_tests PRIVATE kobic_cli_harness kobic_warnings GTest::gtest_main)
gtest_discover_tests(kobic_slow_tests PROPERTIES LABELS slow TIMEOUT ${kobic_slow_test_timeout} DISCOVERY_TIMEOUT ${kobic_test_timeout})
