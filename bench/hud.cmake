# The head displays' late step (visibility, placement and scale) against the same maths over an
# array of plain structs; their name-text rebuild and font-rebuild re-texturing against plain fills
# from glyph records; the speech bubble's build against plain fills from glyph records and its
# per-frame step against one time test and one projection a bubble; 100 toasts through the
# same-message check and the frame steps against a plain vector queue; the arrows' check over 50
# tracked roles against the same sector calls in a loop.
mm_bench(bench_hud SOURCES ${CMAKE_CURRENT_LIST_DIR}/hud_bench.cpp DEPS bench_support hud)
