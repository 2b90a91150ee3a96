{"name": "Brasko/RoleEnery"}
