{"name": "PWT/AlphaBlendColor"}
