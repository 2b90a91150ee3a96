# The 2D skeleton runtime as data: skeleton data (animation durations) and the animation
# component with its tracks and end events on game time.
mm_library(engine_skel2d DIRS engine/skel2d DEPS engine_core engine_assets nlohmann_json::nlohmann_json)
target_link_libraries(engine INTERFACE engine_skel2d)
mm_tests(engine_skel2d DIRS engine/skel2d DEPS engine_skel2d)
