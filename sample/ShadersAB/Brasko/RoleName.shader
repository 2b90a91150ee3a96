{"name": "Brasko/RoleName", "paint": "glyph", "renderQueue": 3001}
