# Documents gzipped as Debian wants them: at most compression, without name
# and time stamp. kalvor_gzipped(SOURCE NAME DESTINATION) makes
# gzipped/NAME.gz and installs it in DESTINATION; the target gzipped_docs,
# made by kalvor_gzipped_docs() after the last of them, builds them all.
function(kalvor_gzipped source name destination)
  find_program(GZIP gzip REQUIRED)
  set(gzipped_dir ${PROJECT_BINARY_DIR}/gzipped)
  set(gzipped ${gzipped_dir}/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gzipped_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${gzipped_dir}/${name}
    COMMAND ${GZIP} -9nf ${gzipped_dir}/${name}
    DEPENDS ${source} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY kalvor_gzipped_files ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination})
endfunction()

function(kalvor_gzipped_docs)
  get_property(gzipped_files GLOBAL PROPERTY kalvor_gzipped_files)
  add_custom_target(gzipped_docs ALL DEPENDS ${gzipped_files})
endfunction()
