{"name": "Unlit/Transparent Colored_Emotion", "renderQueue": 3001}
