# Test names read COMPONENT.AREA[.Suite.Case]; every test carries two labels,
# its component and its kind (unit, office, browser, window, e2e, postgres,
# wine), so that `ctest -L` picks either.

# GoogleTest cases of `target`, one ctest test each. Discovery passes its
# properties through a flat list, which cannot carry two labels: they are set
# by a file of ours that ctest reads after the discovered list.
function(quill_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "COMPONENT;AREA;KIND" "PROPERTIES")
  gtest_discover_tests(${target}
    TEST_PREFIX "${ARG_COMPONENT}.${ARG_AREA}."
    TEST_LIST ${target}_TESTS
    PROPERTIES ${ARG_PROPERTIES})
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${labels_file}"
    "foreach(test IN LISTS ${target}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_COMPONENT};${ARG_KIND}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()

# One ctest test named COMPONENT.AREA running COMMAND.
function(quill_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "COMPONENT;AREA;KIND" "COMMAND;PROPERTIES")
  set(name "${ARG_COMPONENT}.${ARG_AREA}")
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_COMPONENT};${ARG_KIND}" ${ARG_PROPERTIES})
endfunction()
