{"name": "Brasko/RoleHp"}
