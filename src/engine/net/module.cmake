# The socket service of the server connection: one asio io_context on one worker thread.
mm_library(engine_net DIRS engine/net DEPS engine_log engine_sys Threads::Threads)
# asio picks aligned_alloc or new[] for its handler memory by what the standard library has
# declared before asio's own headers; fix the choice, so that every file allocates alike.
target_compile_definitions(engine_net PUBLIC ASIO_DISABLE_STD_ALIGNED_ALLOC)
target_link_libraries(engine INTERFACE engine_net)
# The loopback tests drive the service against FaultPeer, the scripted peer of src/tools.
mm_tests(engine_net DIRS engine/net DEPS engine_net engine fault_peer)
