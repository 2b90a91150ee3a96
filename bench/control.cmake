# The keyboard's frame (a poll of the 156 polled key codes and the dispatch with 50 key callbacks
# and 10 running long presses) against polling the same codes into a bool array; the touch input
# model's two-finger step against copying the touches; the main-player controller's frame on flat
# ground, a multi-layer floor and in flight against the same walk-map and ray queries alone; the
# forces at a point among 0, 10 and 100 against a plain filter; 300 replayed players over 60 frames
# against the same walk stepped plainly, and a late flush of 200 records against playing their
# effects directly; a switch-button press over 100 candidates against filtering them and
# std::stable_sort; a driven vehicle's frame against its box cast alone, and 100 replayed vehicle
# riders against stepping their transforms directly.
mm_bench(bench_control SOURCES ${CMAKE_CURRENT_LIST_DIR}/control_bench.cpp DEPS bench_support control)
target_compile_definitions(bench_control PRIVATE MM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
