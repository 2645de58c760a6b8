# kobic_warnings: the warnings every target of the project is built with, as
# errors with KOBIC_WERROR.
add_library(kobic_warnings INTERFACE)
target_compile_options(kobic_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wcast-qual -Wdouble-promotion
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes -Wmissing-prototypes -Wold-style-definition>
  $<$<BOOL:${KOBIC_WERROR}>:-Werror>)
