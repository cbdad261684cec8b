# Every option and command that COMMAND --help lists is on the manual page PAGE
# as built: the page's rows are written from the same table, and this catches
# a page that is copied instead, or a writer that drops rows.
execute_process(COMMAND ${COMMAND} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${COMMAND} --help exited ${status}")
endif()
file(READ ${PAGE} page)
# The page's text without roff's escapes for dashes, fonts and held spaces.
string(REPLACE "\\-" "-" page "${page}")
string(REGEX REPLACE "\\\\f[BIR]" "" page "${page}")
string(REPLACE "\\ " " " page "${page}")

string(REGEX MATCHALL "\n  [a-z-][a-z-]*" row_names "${help}")
string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
set(missing)
foreach(name IN LISTS row_names options)
  string(STRIP "${name}" name)
  string(FIND "${page}" "${name}" at)
  if(at EQUAL -1)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  message(FATAL_ERROR "${PAGE} lacks what --help lists: ${missing}")
endif()
