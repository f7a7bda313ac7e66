# Each folder of src/ is one static library named q_<folder> (battle/* folders
# join q_battle). A library only exists once its folder holds sources, so the
# layering below names every possible neighbour and links the ones that exist.
# The game layer (battle, screens, save, frame, assets, input) calls itself in
# circles (a battle writes the slot file, the title resets the battle, ...);
# CMake links such cycles of static libraries by repeating them.

set(Q_AREAS kit files text input assets battle screens save frame)
set(Q_DEPS_kit)
set(Q_DEPS_files kit)
set(Q_DEPS_text files kit)
set(Q_DEPS_input assets save kit)
set(Q_DEPS_assets frame screens save battle input text files kit)
set(Q_DEPS_battle frame screens save assets input text files kit)
set(Q_DEPS_screens frame battle save assets input text files kit)
set(Q_DEPS_save frame battle screens assets input text files kit)
set(Q_DEPS_frame battle screens save assets input text files kit)

# Options every game source is compiled with. The game's strings are Shift-JIS
# (code page 932) at run time while the sources are UTF-8.
function(q_game_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fexec-charset=CP932)
  endif()
  target_compile_definitions(${target} PRIVATE MSGPACK_NO_BOOST)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
endfunction()

macro(q_define_areas)
  set(Q_ALL_LIBS)
  foreach(area ${Q_AREAS})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/src/${area}/*.cpp ${CMAKE_SOURCE_DIR}/src/${area}/*.c)
    list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
    if(srcs)
      add_library(q_${area} STATIC ${srcs})
      q_game_options(q_${area})
      target_include_directories(q_${area} PUBLIC ${CMAKE_SOURCE_DIR}/src)
      target_compile_definitions(q_${area} PUBLIC MSGPACK_NO_BOOST)
      list(APPEND Q_ALL_LIBS q_${area})
    endif()
  endforeach()
  foreach(area ${Q_AREAS})
    if(TARGET q_${area})
      foreach(dep ${Q_DEPS_${area}})
        if(TARGET q_${dep})
          target_link_libraries(q_${area} PUBLIC q_${dep})
        endif()
      endforeach()
      # Go round the circle of libraries often enough for every reference.
      set_property(TARGET q_${area} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
    endif()
  endforeach()
  if(TARGET q_kit)
    target_link_libraries(q_kit PUBLIC PkgConfig::SDL2 PNG::PNG JPEG::JPEG ZLIB::ZLIB
                          Threads::Threads ${CMAKE_DL_LIBS})
  endif()
  if(Q_FUZZ)
    foreach(lib ${Q_ALL_LIBS})
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
    endforeach()
  endif()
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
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
