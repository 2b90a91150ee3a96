/*
 * Builds the JSON record that tells a client where to fetch its data, with every address derived
 * from one base URL. The small URL functions are kept apart so that the record and other callers
 * use the same paths.
 */
#include "tools/sample_server/WebConfig.h"

#include <nlohmann/json.hpp>

std::string FixListUrl(const std::string& baseUrl) { return baseUrl + "/fixlist.txt"; }
std::string PatchBaseUrl(const std::string& baseUrl) { return baseUrl + "/patches"; }

std::string ServerListUrl(const std::string& baseUrl) { return baseUrl + "/serverlist.txt"; }

std::string WebGameConfigJson(const std::string& baseUrl, bool gameServer, const MiniClientListing& mini) {
  // The ordered variant keeps the keys in the order of insertion; the plain json type would sort
  // them.
  nlohmann::ordered_json c;
  c["GameId"] = 1;
  c["ResourceUrl"] = PatchBaseUrl(baseUrl);
  c["FixListUrl"] = FixListUrl(baseUrl);
  // Server lists, publisher links, logs, notices and the mini client come with the game-server
  // side of the sample server.
  for (const char* key :
       {"ServerInfosUrl", "guestIosServerInfosUrl", "kzServerInfosUrl", "yopaServerInfosUrl", "QuorvexGameSurveyUrl",
        "QuorvexBoundPhoneUrl", "QuorvexForumUrl", "QuorvexGameIconNetUrl", "QuorvexBackRewardUrl",
        "QuorvexVaskelState", "GetServerFrinedsInfoUrl", "LogUrl", "ios_newversion_url", "android_newversion_url",
        "WhiteList"})
    c[key] = "";
  // Must follow the loop above, which would otherwise blank it; the key keeps its place in the
  // output.
  if (gameServer) c["ServerInfosUrl"] = ServerListUrl(baseUrl);
  c["LowQulity"] = "0";
  c["LowQulityClientUrl"] = "";
  c["AndroidLowQulityDevice"] = "";
  c["AuditingVersion"] = "";
  for (const char* key : {"auditingKzServerInfosUrl", "auditingYopaServerInfosUrl", "auditingGuestServerInfosUrl"})
    c[key] = "";
  c["TempRoleCanStepOver"] = "0";
  for (const char* key : {"FBFriendsInfoURL", "noticeUrl"}) c[key] = "";
  // An empty package list also empties the URL.
  c["MiniClientUrl"] = mini.packageList.empty() ? "" : baseUrl;
  c["MiniClientPackageList"] = mini.packageList;
  c["MiniClientSize"] = mini.size;
  return c.dump(2) + "\n";
}
