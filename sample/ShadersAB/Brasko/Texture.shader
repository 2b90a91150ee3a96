{"name": "Brasko/Texture"}
