{"name": "Brasko/RoleDKEnery"}
