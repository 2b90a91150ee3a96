mm_library(engine_video DIRS engine/video DEPS engine_core)
target_link_libraries(engine INTERFACE engine_video)
