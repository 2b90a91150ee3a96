{"name": "QZ/Transparent Mask", "paint": "window"}
