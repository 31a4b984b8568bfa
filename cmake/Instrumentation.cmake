# -DKALVOR_FUZZ=ON with clang builds the libFuzzer targets of fuzz/ over the
# door's code, instrumented, with the address and undefined-behaviour checks.
option(KALVOR_FUZZ "Build the libFuzzer targets in fuzz/ (clang)" OFF)
if(KALVOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# -DKALVOR_SANITIZE=ON builds everything with the address and undefined-
# behaviour checks, for running the unit and end-to-end tests under them.
option(KALVOR_SANITIZE "Build with -fsanitize=address,undefined" OFF)
if(KALVOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
