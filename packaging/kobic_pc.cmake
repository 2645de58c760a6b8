# Writes kobic.pc for the install under way (cmake/package.cmake), with
# CMAKE_INSTALL_PREFIX as its prefix and the folders under it, or as they were
# given when absolute.
foreach(folder includedir libdir)
  if(NOT IS_ABSOLUTE "${kobic_pc_${folder}}")
    set(kobic_pc_${folder} "\${prefix}/${kobic_pc_${folder}}")
  endif()
endforeach()
set(kobic_pc_prefix "${CMAKE_INSTALL_PREFIX}")
# An archive unpacked anywhere (Windows' ZIP) finds its prefix from the file's
# own folder, lib/pkgconfig.
if(kobic_pc_relocatable)
  set(kobic_pc_prefix "\${pcfiledir}/../..")
endif()
configure_file("${kobic_pc_source}" "${kobic_pc_file}" @ONLY)
