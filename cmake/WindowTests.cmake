# The tests that run a program in a real X window need programs of the
# machine: an X server, xdotool, the X utilities, python3. Without one of
# them such a test cannot be registered. A build that must run every test
# (CI, through scripts/setup.sh and scripts/sanitize.sh, which install them
# all) turns Q_REQUIRE_WINDOW_TESTS on, and a missing program then stops the
# configure, naming it, instead of leaving a window test out in silence.
option(Q_REQUIRE_WINDOW_TESTS "Stop the configure when a program a window test needs is missing" OFF)

# q_window_tools(<result> <program>...): <result> is TRUE when every program
# is found. The path of each is in Q_TOOL_<program> (made a C identifier:
# Q_TOOL_python3, Q_TOOL_Xvfb).
function(q_window_tools result)
  set(all TRUE)
  foreach(program ${ARGN})
    string(MAKE_C_IDENTIFIER "Q_TOOL_${program}" var)
    find_program(${var} ${program})
    if(NOT ${var})
      set(all FALSE)
      if(Q_REQUIRE_WINDOW_TESTS)
        message(FATAL_ERROR "A window test needs the program ${program}, which is not on this machine "
                            "(scripts/setup.sh installs it); Q_REQUIRE_WINDOW_TESTS is on.")
      endif()
    endif()
  endforeach()
  set(${result} ${all} PARENT_SCOPE)
endfunction()
