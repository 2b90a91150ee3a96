{"name": "Vendrake/QZSkyBoxLerp", "paint": "texture"}
