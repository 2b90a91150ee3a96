mm_library(engine_files DIRS engine/files DEPS engine_core nlohmann_json::nlohmann_json)
target_link_libraries(engine INTERFACE engine_files)
mm_tests(engine_files DIRS engine/files DEPS engine)
