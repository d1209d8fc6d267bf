# The VNC bridge's driver: opens bridges through the command body for end-to-end tests and the benchmark.
add_executable(vnc_bridge_driver tools/vnc_bridge_driver.cpp)
target_link_libraries(vnc_bridge_driver PRIVATE zelmo_core)
target_compile_options(vnc_bridge_driver PRIVATE -Wall -Wextra)

# The benchmark against websockify (bench/vnc_bridge/run.sh); built only on demand.
add_executable(vnc_bridge_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/../bench/vnc_bridge/bridge_bench.cpp)
target_link_libraries(vnc_bridge_bench PRIVATE Boost::headers Threads::Threads)
