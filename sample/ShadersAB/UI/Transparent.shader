{"name": "Unlit/Transparent Colored"}
