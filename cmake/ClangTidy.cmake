# -DKALVOR_CLANG_TIDY=ON runs clang-tidy (the checks of .clang-tidy) over
# the door's libraries and the tools as they compile: src/ and tools/ set
# CMAKE_CXX_CLANG_TIDY to KALVOR_CLANG_TIDY_COMMAND.
option(KALVOR_CLANG_TIDY "Check the door and the tools with clang-tidy while building" OFF)
set(KALVOR_CLANG_TIDY_COMMAND)
if(KALVOR_CLANG_TIDY)
  find_program(CLANG_TIDY NAMES clang-tidy REQUIRED)
  set(KALVOR_CLANG_TIDY_COMMAND ${CLANG_TIDY})
endif()
