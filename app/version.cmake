# Writes the build's version, the game's own and the commit it is built from, into a header; the
# header is only rewritten when the version changes. Run by the build with -DSOURCE, -DVERSION, -DOUT.
execute_process(COMMAND git -C "${SOURCE}" describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR commit STREQUAL "")
  set(commit "unknown")
endif()
set(text "#pragma once\n// Written by app/version.cmake at build time.\n#define SKYHOP_BUILD_VERSION \"${VERSION}+${commit}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
