#pragma once

#include <string>

// The web configuration (the client's GameConfig record) that the sample server hands out. The
// patch list and the patch packages point back at the server at `baseUrl`; the other services
// of the record are not served yet and stay empty. With a game server, "ServerInfosUrl" names
// the server list.
// The mini client's packages, as the record lists them: "|"-separated paths below the base URL
// and their total size (empty and "" when there are none).
struct MiniClientListing {
  std::string packageList;
  std::string size;
};
std::string WebGameConfigJson(const std::string& baseUrl, bool gameServer = false, const MiniClientListing& mini = {});

// Where the record points the client: the patch list and the base of the patch packages.
std::string FixListUrl(const std::string& baseUrl);
std::string PatchBaseUrl(const std::string& baseUrl);
// The server list: one line "<name>|<address>|<game port>".
std::string ServerListUrl(const std::string& baseUrl);
