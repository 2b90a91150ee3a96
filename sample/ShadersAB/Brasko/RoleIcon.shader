{"name": "Brasko/RoleIcon"}
