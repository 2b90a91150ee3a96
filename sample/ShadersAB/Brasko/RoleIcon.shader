{"name": "Brasko/RoleIcon", "renderQueue": 3000}
