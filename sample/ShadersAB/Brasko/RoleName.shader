{"name": "Brasko/RoleName", "paint": "glyph"}
