# test_homes.cmake - every test with a HOME of its own (included by the
# top CMakeLists.txt before the parts, which add their tests with these).

# No test reads the files of the user who runs the suite: every test runs
# with a HOME and an XDG_CONFIG_HOME of its suite's own, empty folders in
# the build tree, so that no calendar file (nor any other file) of the real
# ~/.config changes an answer.  Every test of tests/ is added through
# daycount_discover_tests or daycount_add_test, those of python/, js/ and
# web/ too; a test that needs a user folder with files in it makes one of
# its own (TempDir in tests/support/) and names it in the program's
# environment (python/tests/conftest.py does so for a hand-run pytest).
set(DAYCOUNT_TEST_HOMES ${CMAKE_BINARY_DIR}/test-homes)

# The environment (a list of NAME=VALUE) of the tests of `suite`, in `out`.
function(daycount_test_environment suite out)
  set(home ${DAYCOUNT_TEST_HOMES}/${suite})
  file(MAKE_DIRECTORY ${home}/.config)
  set(${out} "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config" PARENT_SCOPE)
endfunction()

# gtest_discover_tests(target ...) with the suite's folders.  The tests are
# known only once the target is built, so the environment is set by a
# script that ctest runs after the discovered tests' own (the list of their
# names is <target>_TESTS there).
function(daycount_discover_tests target)
  include(GoogleTest)
  gtest_discover_tests(${target} ${ARGN} TEST_LIST ${target}_TESTS)
  daycount_test_environment(${target} environment)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(WRITE ${script}
       "if(${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# add_test(NAME name ...) with the folders of the suite `name`.
function(daycount_add_test NAME name)
  add_test(NAME ${name} ${ARGN})
  daycount_test_environment(${name} environment)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${environment})
endfunction()
