mm_library(engine_scene DIRS engine/scene DEPS engine_core engine_files engine_assets)
target_link_libraries(engine INTERFACE engine_scene)
mm_tests(engine_scene DIRS engine/scene DEPS engine)
