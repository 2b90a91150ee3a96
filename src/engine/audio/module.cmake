# Sounds as data: clip headers, sources, listeners and the mixer's voices.
mm_library(engine_audio DIRS engine/audio DEPS engine_core)
target_link_libraries(engine INTERFACE engine_audio)
mm_tests(engine_audio DIRS engine/audio DEPS engine_audio)
