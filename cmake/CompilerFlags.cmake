# Warnings, the version, sections for the linker and Debian's hardening, for
# every target.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
add_compile_definitions(KALVOR_VERSION="${KALVOR_VERSION}")
# Each function in a section of its own, so the door's link drops what it
# never calls (a smaller program maps and touches fewer pages).
add_compile_options(-ffunction-sections -fdata-sections)

# Debian's hardening: fortified string functions, stack protector and clash
# protection, read-only relocations bound at start (the instrumented builds
# bring checks of their own).
if(NOT KALVOR_FUZZ AND NOT KALVOR_SANITIZE)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|amd64|i.86")
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
