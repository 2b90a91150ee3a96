# Video clips (lengths from MP4 headers), the clip video player and full-screen playback.
mm_library(engine_video DIRS engine/video DEPS engine_core engine_files engine_assets engine_camera)
target_link_libraries(engine INTERFACE engine_video)
mm_tests(engine_video DIRS engine/video DEPS engine_video)
