#pragma once

#include <string>

// The web configuration (the client's GameConfig record) that the sample server hands out. The
// patch list and the patch packages point back at the server at `baseUrl`; the other services
// of the record are not served yet and stay empty.
std::string WebGameConfigJson(const std::string& baseUrl);

// Where the record points the client: the patch list and the base of the patch packages.
std::string FixListUrl(const std::string& baseUrl);
std::string PatchBaseUrl(const std::string& baseUrl);
