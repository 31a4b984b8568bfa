# The banner line and the program name are kept scrambled in the program file.
# kvscramble, the encoder, is built from the scrambler alone (the door's
# library needs its output) and writes the stored bytes and keys into
# generated/identity_texts.h, which kalvor_identity_texts(TARGET) gives TARGET.
function(kalvor_identity_texts target)
  add_executable(kvscramble ${PROJECT_SOURCE_DIR}/tools/kvscramble.cpp
                 ${PROJECT_SOURCE_DIR}/src/machine/scrambler.cpp ${PROJECT_SOURCE_DIR}/src/machine/random.cpp)
  target_include_directories(kvscramble PRIVATE ${PROJECT_BINARY_DIR}/layers/kalvor_platform)
  set(generated_dir ${PROJECT_BINARY_DIR}/generated)
  set(identity_header ${generated_dir}/identity_texts.h)
  add_custom_command(OUTPUT ${identity_header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated_dir}
    COMMAND kvscramble ${identity_header}
            BannerText 1958472613 "A sysop chat door for BBS nodes: page, chat, and leave a note"
            ProgramName -736291847 "KALVOR"
    DEPENDS kvscramble VERBATIM)
  target_sources(${target} PRIVATE ${identity_header})
  target_include_directories(${target} PRIVATE ${generated_dir})
endfunction()
