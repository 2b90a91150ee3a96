# Cameras: projection maths and world, viewport and screen conversions.
mm_library(engine_camera DIRS engine/camera DEPS engine_core engine_render)
target_link_libraries(engine INTERFACE engine_camera)
mm_tests(engine_camera DIRS engine/camera DEPS engine_camera)
