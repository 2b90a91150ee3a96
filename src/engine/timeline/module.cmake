# The cutscene timeline (cutscenes, track groups, tracks and timed items) and the camera-path mover.
mm_library(engine_timeline DIRS engine/timeline DEPS engine_core engine_audio engine_camera)
target_link_libraries(engine INTERFACE engine_timeline)
mm_tests(engine_timeline DIRS engine/timeline DEPS engine_timeline engine_assets)
