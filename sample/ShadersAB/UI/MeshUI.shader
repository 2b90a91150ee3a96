{"name": "QZ/MeshUI", "paint": "colour", "renderQueue": 4000, "properties": [{"name": "_Color", "type": "Color", "default": [1, 0.78, 0.2, 1]}]}
