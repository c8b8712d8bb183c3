# The home screen with 100 running tiles: CPU share and peak memory while it counts.
add_executable(bench_home_screen ${CMAKE_CURRENT_LIST_DIR}/bench_home_screen.cpp)
target_link_libraries(bench_home_screen PRIVATE velmo-app velmo_options)
add_dependencies(bench_home_screen velmo-media velmo-cipher velmo-net)
