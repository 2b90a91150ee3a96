# The voice SDK stand-in: the SDK's interface, a scripted fake and the engine's polling objects.
mm_library(engine_sdk DIRS engine/sdk DEPS engine_core)
target_link_libraries(engine INTERFACE engine_sdk)
mm_tests(engine_sdk DIRS engine/sdk DEPS engine_sdk)
