# Start-up of the player on the demo game against loading the same project alone.
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_include_directories(startup_bench PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(startup_bench PRIVATE kstables datastruct baselib)
add_dependencies(startup_bench ksplayer_program demo)
target_compile_definitions(startup_bench PRIVATE KSPLAYER_PROGRAM="$<TARGET_FILE:ksplayer_program>"
                                                 DEMO_DIR="${PROJECT_BINARY_DIR}/demo")
