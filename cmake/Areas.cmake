# The game is built as four static libraries, each calling only those below it:
#   q_kit    src/kit/    the platform layer (window, GL batches, textures, sound, input)
#   q_files  src/files/  pack files and LZSS
#   q_text   src/text/   LFD fonts and fixed-pitch text
#   q_game   src/assets/ src/input/ src/battle/ src/screens/ src/save/ src/frame/
# The game layer calls itself in circles (a battle writes the slot file, the
# title resets the battle, ...), so it is one library: a missing definition
# there fails the link instead of hiding behind a repeated library.

# The sanitizer build (scripts/sanitize.sh): the game's code, its tests and the
# tools the tests run are built with AddressSanitizer (LeakSanitizer included)
# and UndefinedBehaviorSanitizer; any report ends the program with an error.
# The data generators stay plain: they only make the data set.
function(q_sanitize target)
  if(Q_SANITIZE)
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(${target} PRIVATE ${flags})
    target_link_options(${target} PRIVATE ${flags})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/keep_libraries_loaded.cpp)
    endif()
  endif()
endfunction()

# Options every game source is compiled with. The game's strings are Shift-JIS
# (code page 932) at run time while the sources are UTF-8.
function(q_game_options target)
  q_sanitize(${target})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fexec-charset=CP932)
  endif()
  target_compile_definitions(${target} PRIVATE MSGPACK_NO_BOOST)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
endfunction()

function(q_add_layer name)
  cmake_parse_arguments(L "" "" "FOLDERS;LINKS" ${ARGN})
  set(srcs)
  foreach(folder ${L_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/frame/main\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "/kit/box_main\\.cpp$")  # a program of its own
  add_library(${name} STATIC ${srcs})
  q_game_options(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${name} PUBLIC MSGPACK_NO_BOOST)
  target_link_libraries(${name} PUBLIC ${L_LINKS})
  if(Q_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  endif()
endfunction()

macro(q_define_areas)
  q_add_layer(q_kit FOLDERS kit
              LINKS PkgConfig::SDL2 PkgConfig::X11 PNG::PNG JPEG::JPEG ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})
  q_add_layer(q_files FOLDERS files LINKS q_kit)
  q_add_layer(q_text FOLDERS text LINKS q_files q_kit)
  q_add_layer(q_game FOLDERS assets input battle screens save frame LINKS q_text q_files q_kit)
  # What a program of the game links: the game layer brings the rest.
  set(Q_ALL_LIBS q_game)
endmacro()

# tests/<name>/: with its own CMakeLists.txt it defines its tests itself;
# otherwise every .cpp in it makes one GoogleTest program test_<name>.
# Tests run with SDL's offscreen video and dummy audio drivers, so they need
# neither a display nor a sound card.
set(Q_TEST_ENV "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;Q_SOURCE_DIR=${CMAKE_SOURCE_DIR};Q_BINARY_DIR=${CMAKE_BINARY_DIR}")

# Every test program also gets the shared harness in tests/support/.
function(q_add_gtest name)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  add_executable(${name} ${ARGN} ${support})
  q_game_options(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${Q_ALL_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    Q_SOURCE_DIR="${CMAKE_SOURCE_DIR}" Q_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  # Tests (and their discovery) start through env(1) with the test environment:
  # a list-valued ENVIRONMENT property does not survive test discovery.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${Q_TEST_ENV}")
  # A bound, not a speed goal: the whole-battle runs draw thousands of frames
  # in software GL, about 2.5 minutes on a quiet machine and past 5 on one
  # loaded by other builds.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
endfunction()

macro(q_define_tests)
  file(GLOB test_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(d ${test_dirs})
    get_filename_component(name ${d} NAME)
    if(NOT IS_DIRECTORY ${d} OR name STREQUAL "fixtures" OR name STREQUAL "support")
      continue()
    endif()
    if(EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    else()
      file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
      if(srcs)
        q_add_gtest(test_${name} ${srcs})
      endif()
    endif()
  endforeach()
endmacro()

# bench/<stem>.cpp: one Google Benchmark program bench_<stem> each (not run by ctest).
macro(q_define_benchmarks)
  file(GLOB bench_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(src ${bench_srcs})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(bench_${stem} ${src})
    q_game_options(bench_${stem})
    target_link_libraries(bench_${stem} PRIVATE ${Q_ALL_LIBS} benchmark::benchmark)
    set_target_properties(bench_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endforeach()
endmacro()
