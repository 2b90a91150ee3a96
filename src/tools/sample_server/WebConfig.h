#pragma once

#include <string>

// The web configuration (the client's GameConfig record) that the sample server hands out. The
// patch list and the patch packages point back at the server at `baseUrl`; the other services
// of the record are not served yet and stay empty. With a game server, "ServerInfosUrl" names
// the server list.
std::string WebGameConfigJson(const std::string& baseUrl, bool gameServer = false);

// Where the record points the client: the patch list and the base of the patch packages.
std::string FixListUrl(const std::string& baseUrl);
std::string PatchBaseUrl(const std::string& baseUrl);
// The server list: one line "<name>|<address>|<game port>".
std::string ServerListUrl(const std::string& baseUrl);
