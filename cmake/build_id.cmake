# Writes OUT, a source file naming the build (the commit it was made from, "+" when the tree
# had changes), and touches it only when that changes, so a build without a new commit
# rebuilds nothing. Run at every build by the build_id target.
execute_process(COMMAND git -C ${SOURCE} rev-parse --short=12 HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR commit STREQUAL "")
  set(commit "unknown")
else()
  execute_process(COMMAND git -C ${SOURCE} diff --quiet HEAD -- src assets
                  RESULT_VARIABLE changed ERROR_QUIET)
  if(changed)
    set(commit "${commit}+")
  endif()
endif()
set(text "// Made by cmake/build_id.cmake.\n#include \"race/build_id.hpp\"\nstd::string_view race::buildId() {\n    return \"${commit}\";\n}\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
