mm_library(engine_audio DIRS engine/audio DEPS engine_core)
target_link_libraries(engine INTERFACE engine_audio)
