# The Wine tests of the mingw preset (`ctest --preset mingw -L wine`). Each runs
# under Wine, the toolchain's CMAKE_CROSSCOMPILING_EMULATOR, in the throwaway
# prefix that WINEPREFIX names (scripts/run-wine-tests.sh makes one), and is
# labelled with its component and "wine". The fixture `wine_prefix` prepares
# the prefix before the first of them and ends its server after the last.
# They register servers in that one prefix, under its one server, so they
# hold its lock and run one at a time; a test with a prefix of its own (the
# zip's) runs beside them.

# The labels and environment of Wine test `name`: no debug output but
# cscript's reports of script errors, no Mono or Gecko installer, and no crash
# dialog left waiting for a click.
function(comkit_wine_test_properties name component)
  set(environment WINEARCH=win64 WINEDEBUG=-all,fixme+wscript
    "WINEDLLOVERRIDES=mscoree,mshtml=\\;winedbg.exe=d")
  set_tests_properties(${name} PROPERTIES LABELS "${component};wine" ENVIRONMENT "${environment}")
endfunction()

# The test is named COMPONENT.AREA, as every test of the project.
# comkit_wine_test(AREA COMPONENT COMMAND command... [TIMEOUT seconds]
#                  [REQUIRES fixture...] [SETUP fixture] [CLEANUP fixture])
function(comkit_wine_test area component)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT;SETUP;CLEANUP" "COMMAND;REQUIRES")
  set(name "${component}.${area}")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  add_test(NAME ${name} COMMAND ${arg_COMMAND})
  comkit_wine_test_properties(${name} ${component})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${arg_TIMEOUT}
    FIXTURES_REQUIRED "wine_prefix;${arg_REQUIRES}"
    RESOURCE_LOCK wine_prefix)
  if(arg_SETUP)
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${arg_SETUP})
  endif()
  if(arg_CLEANUP)
    set_tests_properties(${name} PROPERTIES FIXTURES_CLEANUP ${arg_CLEANUP})
  endif()
endfunction()

# A test client run by testing/wine_client.sh, which checks its exit status,
# its closing "pass: NAME" line and its standard error for script errors.
# `program` is an .exe target's file, or a .vbs or .js script run by cscript.
# comkit_wine_client(AREA COMPONENT PROGRAM [REQUIRES fixture...])
function(comkit_wine_client area component program)
  comkit_wine_test(${area} ${component}
    COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/testing/wine_client.sh
            ${CMAKE_CROSSCOMPILING_EMULATOR} ${program}
    TIMEOUT 150 ${ARGN})
endfunction()

# A VBScript client: `script` with the shared checks of testing/checks.vbs
# appended, written under the script's own name to the binary folder, where
# comkit_wine_client runs it. Wine's VBScript runs neither ExecuteGlobal nor
# .wsf files, and appending leaves the lines the checks report unchanged.
# comkit_wine_vbscript_client(AREA COMPONENT SCRIPT [REQUIRES fixture...])
function(comkit_wine_vbscript_client area component script)
  set(checks ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/testing/checks.vbs)
  get_filename_component(name ${script} NAME)
  file(READ ${script} body)
  file(READ ${checks} shared)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name} "${body}${shared}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script} ${checks})
  comkit_wine_client(${area} ${component} ${CMAKE_CURRENT_BINARY_DIR}/${name} ${ARGN})
endfunction()

# The prefix itself: the first Wine test and the last.
function(comkit_wine_prefix_tests)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/testing/wine_prefix.sh)
  add_test(NAME comkit.wine_prefix_start COMMAND ${script} start)
  add_test(NAME comkit.wine_prefix_stop COMMAND ${script} stop)
  comkit_wine_test_properties(comkit.wine_prefix_start comkit)
  comkit_wine_test_properties(comkit.wine_prefix_stop comkit)
  set_tests_properties(comkit.wine_prefix_start PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 120
    RESOURCE_LOCK wine_prefix)
  set_tests_properties(comkit.wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 60
    RESOURCE_LOCK wine_prefix)
endfunction()
