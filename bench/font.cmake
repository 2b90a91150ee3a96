# Glyph requests and lookups of a 2,000-character text against plain FreeType advances
# (FreeType comes with the font library).
mm_bench(bench_font SOURCES font_bench.cpp DEPS bench_support engine)
