# Colliders and the physics queries over them.
mm_library(engine_physics DIRS engine/physics DEPS engine_core engine_render)
target_link_libraries(engine INTERFACE engine_physics)
mm_tests(engine_physics DIRS engine/physics DEPS engine_physics)
