mm_library(engine_assets DIRS engine/assets DEPS engine_core)
target_link_libraries(engine INTERFACE engine_assets)
mm_tests(engine_assets DIRS engine/assets DEPS engine)
