# Writes the version header at build time: the project's version and, where
# the sources are a git checkout, git's description of them. The header is
# replaced only when its text changes, so an unchanged version rebuilds nothing.
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=... -P version.cmake
set(description "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --always --dirty
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE description
                  RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(description "")
  endif()
endif()
set(text "// Generated at build time by cmake/version.cmake.\n#pragma once\nnamespace nav {\ninline constexpr const char* kNavVersion = \"${VERSION}\";\ninline constexpr const char* kNavGitDescription = \"${description}\";\n}  // namespace nav\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
