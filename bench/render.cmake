# Screen read-back and PNG encoding against stb_image_write on a plainly copied buffer.
mm_bench(bench_render SOURCES render_bench.cpp DEPS engine)
