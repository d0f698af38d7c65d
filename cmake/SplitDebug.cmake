# Run by the install step: strips each installed library of MODEL_SPLIT_FILES
# after keeping its debug information in MODEL_DEBUG_DIR/.build-id/xx/yyyy.debug,
# where gdb, addr2line (with the file) and debuginfod-style tools find it by
# the library's build id.  A library stripped before is left as it is.
foreach(file IN LISTS MODEL_SPLIT_FILES)
  execute_process(COMMAND ${MODEL_READELF} --section-headers --wide ${file}
    OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
  if(NOT sections MATCHES "\\.debug_info")
    message(STATUS "Already stripped: ${file}")
    continue()
  endif()
  execute_process(COMMAND ${MODEL_READELF} --notes ${file}
    OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${file} has no build id: link with -Wl,--build-id")
  endif()
  set(debug ${MODEL_DEBUG_DIR}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
  get_filename_component(debug_dir ${debug} DIRECTORY)
  file(MAKE_DIRECTORY ${debug_dir})
  execute_process(COMMAND ${MODEL_OBJCOPY} --only-keep-debug --compress-debug-sections=zlib ${file} ${debug}
    COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD ${debug} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND ${MODEL_STRIP} --strip-unneeded ${file} COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS "Stripped: ${file}, debug information in ${debug}")
endforeach()
