# Writes the page as a C++ raw string literal: cmake -DINPUT=... -DOUTPUT=... -P embed.cmake
file(READ ${INPUT} content)
file(WRITE ${OUTPUT} "R\"kvpage(${content})kvpage\"\n")
