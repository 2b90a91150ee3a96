# The Java bridge stand-in: fake Java classes answering from the device profile, a call log, and
# messages from the Java side to named scene objects.
mm_library(engine_java DIRS engine/java DEPS engine_core)
target_link_libraries(engine INTERFACE engine_java)
mm_tests(engine_java DIRS engine/java DEPS engine_java)
