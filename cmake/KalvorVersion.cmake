# KALVOR_VERSION, which --version shows and the package carries: the newest
# entry of the package's changelog.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog_head LIMIT_COUNT 1)
string(REGEX REPLACE "^kalvor \\(([^)]+)\\).*$" "\\1" KALVOR_VERSION "${changelog_head}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
