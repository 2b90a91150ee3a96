# The keyboard's frame (a poll of the 156 polled key codes and the dispatch with 50 key callbacks
# and 10 running long presses) against polling the same codes into a bool array; the touch input
# model's two-finger step against copying the touches.
mm_bench(bench_control SOURCES ${CMAKE_CURRENT_LIST_DIR}/control_bench.cpp DEPS bench_support control)
