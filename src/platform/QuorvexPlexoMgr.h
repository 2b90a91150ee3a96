#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Services.h"
#include "engine/sys/DateTime.h"
#include "platform/PlayerHeaderInfo.h"

namespace engine {
class Texture2D;
}

// The publisher SDK's operations that do nothing here, with their results: name, result type,
// the value returned, parameter types. Bound for the scripts; the Java side reaches the
// callbacks by name.
#define MM_QUORVEX_STUBS(X)                                                                                       \
  /* Login and account */                                                                                         \
  X(LoginAuto, void, , ())                                                                                        \
  X(LoginKz, void, , ())                                                                                          \
  X(LoginYopa, void, , ())                                                                                        \
  X(LoginGuest, void, , ())                                                                                       \
  X(QuorvexSwitchUser, void, , (bool))                                                                            \
  X(ReturnLoginPanelAndLogout, void, , ())                                                                        \
  X(SetQuorvexLoginSucessResultData, void, , (bool))                                                              \
  X(CheckLocalLoginRetNull, void, , ())                                                                           \
  X(CheckNeedPopRealNameAuthDialog, void, , ())                                                                   \
  /* Friends and groups */                                                                                        \
  X(QueryMyGameFriendsInfo, void, , ())                                                                           \
  X(QuorvexCreateBindYOPAGroupV2, void, , (const S&, const S&, const S&, const S&, const S&, const S&, const S&)) \
  X(QuorvexQueryYopaGroupInfoV2, void, , (const S&))                                                              \
  X(QuorvexQueryYopaGroupCodeV2, void, , (const S&, const S&))                                                    \
  X(QuorvexRemindGuildLeaderV2, void, , (const S&, const S&, const S&, const S&, const S&, const S&))             \
  X(QuorvexJoinYopaGroupV2, void, , (const S&, const S&, const S&, const S&, const S&, const S&, const S&))       \
  X(QuorvexUnBindYOPAGroupV2, void, , (const S&, const S&, const S&))                                             \
  X(QuorvexQueryKzGroupInfo, void, , (const S&, const S&))                                                        \
  X(QuorvexQueryKzGroupStatus, void, , (const S&, int32_t))                                                       \
  X(QuorvexBindKzGroup, void, , (const S&, const S&, const S&))                                                   \
  X(QuorvexUnBindKzGroup, void, , (const S&))                                                                     \
  X(QuorvexJoinKzGroup, void, , (const S&, const S&))                                                             \
  /* Sharing */                                                                                                   \
  X(QuorvexShareToYOPA, void, , (int32_t, const S&, const S&, const S&, const S&, Tex, const S&))                 \
  X(QuorvexShareToYOPAWithUrl, void, , (int32_t, const S&, const S&, const S&, const S&, const S&, Tex, const S&)) \
  X(QuorvexShareToTalVo, void, , (const S&, const S&, const S&, const S&, const S&, const S&))                    \
  X(QuorvexSendToTalvoWithPhoto, void, , (int32_t, const S&, const S&, Tex, const S&, const S&))                  \
  X(QuorvexSendToYOPAWithPhoto, void, , (int32_t, Tex, const S&, const S&))                                       \
  X(QuorvexShareToTalvoFriend, void, , (const S&, const S&, const S&, const S&, const S&, const S&, const S&))     \
  X(QuorvexShareToYopaFriend, void, ,                                                                             \
    (int32_t, const S&, const S&, const S&, const S&, const S&, const S&, const S&, const S&))                    \
  X(QuorvexShareToKZGroup, void, , ())                                                                            \
  X(QuorvexSendToTalvoWithUrl, void, ,                                                                            \
    (int32_t, const S&, const S&, const S&, const S&, const S&, const S&, const S&))                              \
  X(QuorvexShareToGameCenter, void, , (Tex, const S&))                                                            \
  X(QuorvexGameInvite, void, , ())                                                                                \
  /* Notices */                                                                                                   \
  X(PushLocalNoticeAndroid, void, , (int32_t, const S&, const S&, const S&, const S&))                            \
  X(PushLocalNoticeIos, void, , (const S&, const S&, int32_t))                                                    \
  X(ClearLocalNotifications, void, , ())                                                                          \
  X(ShowPlexoNotice, void, , (const S&))                                                                          \
  X(GetPlexoNoticeData, void, , (const S&))                                                                       \
  X(HidePlexoScrollNotice, void, , ())                                                                            \
  X(ShowBeforeLoginNotice, void, , ())                                                                            \
  X(SetAfterLoginNoticeStatus, void, , ())                                                                        \
  X(ShowAfterLoginNotice, void, , (bool))                                                                         \
  X(CheckAndShowPlexoScrollNotice, void, , ())                                                                    \
  X(SetStartQuorvexPlexoScrollNoticeCheckEnable, void, , (bool))                                                  \
  /* Reports and diagnostics */                                                                                   \
  X(ReportQuillan, void, , (const S&))                                                                            \
  X(SetFenrikUserName, void, , (int32_t, const S&))                                                               \
  X(EndFenrikRecord, void, , ())                                                                                  \
  X(SetFenrikEvent, void, , (int32_t, bool, const S&))                                                            \
  X(APMMarkReportToSvr, void, , (int32_t, int32_t))                                                               \
  X(RyxNotifyGameSceneToSystem, void, , (int32_t, int32_t, int32_t, const S&))                                    \
  X(SetPlatfomCustomLogEnable, void, , ())                                                                        \
  X(SkorrCustomReport, void, , (int32_t, const S&))                                                               \
  /* Payment for game goods */                                                                                    \
  X(PlatformIosOrrinInit, void, , (const S&, const S&))                                                           \
  X(PlatformOrrinLaunchPay, void, , (const S&, int32_t, const S&))                                                \
  X(PlatformAndroidOrrinInit, void, , ())                                                                         \
  X(PlatformOrrinGetFriendPayInfo, void, , ())                                                                    \
  X(PlatformOrrinHfPointConvertGoods, void, , ())                                                                 \
  X(PlatformOrrinHfPointConvertSubscribe, void, , ())                                                             \
  X(PlatformOrrinInitCallback, void, , (const S&))                                                                \
  X(PlatformOrrinGetFriendPayInfoCallback, void, , ())                                                            \
  X(PlatformOrrinGetMpInfoCallback, void, , (const S&))                                                           \
  X(PlatformOrrinVaskelBuyGoodsLaunchPayCallback, void, , (const S&))                                             \
  X(PlatformAndroidOrrinVaskelBuyGoodLaunchPay, void, , (const S&, const S&, const S&))                           \
  X(PlatformIosOrrinVaskelBuyGoodLaunchPay, void, , (const S&, const S&, const S&, const S&, const S&, const S&)) \
  /* Operations platform */                                                                                       \
  X(VaskelInit, void, , ())                                                                                       \
  X(VaskelLogin, void, , (const S&, const S&, const S&, const S&))                                                \
  X(VaskelSetUserDataByJson, void, , (const S&))                                                                  \
  X(VaskelSendDoCmd, void, , (const S&, const S&))                                                                \
  X(VaskelSendDoCmdByJson, void, , (const S&))                                                                    \
  X(VaskelLogOut, void, , ())                                                                                     \
  /* Membership */                                                                                                \
  X(GetRoleHelmarState, void, , ())                                                                               \
  /* Results that do not depend on anything */                                                                   \
  X(QuorvexIsPlatformInstalled, bool, true, (int32_t))                                                            \
  X(QuorvexIsLocalPlatformInstalledWithDesc, bool, true, (bool))                                                  \
  X(GetLoginPlatformId, int32_t, 0, ())                                                                           \
  X(GetFenrikMemList, std::string, , ())                                                                          \
  X(GetFenrikUdpList, std::string, , ())                                                                          \
  X(GetFenrikFpsInfo, std::string, , ())                                                                          \
  X(GetFenrikCpuList, std::string, , ())

// The bridge between the scripts and the publisher's platform SDK (login, friends and groups,
// sharing, notices, payment, reports, an operations platform). Nearly every operation keeps only
// its name, arguments and result (MM_QUORVEX_STUBS). The live parts: screenshot capture and
// saving for the photo-share panel, payment results and re-login requests forwarded to the
// scripts, the re-login dialog, the web-page operations (which only mark the scene for unloading
// while paused), the PC assistant's keyboard input and a few stored values.
//
// A payment result from the Java side is a hint to the UI only: what the player bought is
// settled by the game server, never by this answer.
class QuorvexPlexoMgr : public engine::Behaviour {
  MM_OBJECT(QuorvexPlexoMgr, engine::Behaviour)
 public:
  using S = std::string;
  using Tex = engine::Texture2D*;

  static constexpr const char* kPhotoFolder = "/sdcard/DCIM/ZUJX9";
  static constexpr const char* kCaptureFile = "/jx9_temp.png";

  static inline engine::PerEngine<engine::Ref<QuorvexPlexoMgr>> Instance;

  QuorvexPlexoMgr();
  void Awake() override { Instance = this; }

#define MM_QUORVEX_DECLARE(name, R, value, params) \
  R name params { return R(value); }
  MM_QUORVEX_STUBS(MM_QUORVEX_DECLARE)
#undef MM_QUORVEX_DECLARE
  void RyxSdkInit(const S&) {}
  void RyxSdkUpdate() {}
  void OnVaskelEvent(const std::map<S, S>&) {}
  static void CreateKeyboardOperation() {}
  static bool IsQwGameAssistant() { return false; }
  bool CheckLocalLoginRetIsOk() { return false; }
  // Resumable routines that nothing starts: each waits one frame.
  engine::Routine ShowLoginNotice(S noteStr);
  engine::Routine ShowPlexoScrollNotice();
  engine::Routine GetHelmarLevel();

  void LoginOut() { PlayerHeaderInfo::Instance().Clear(); }
  void ReSetOwnPersonalInfo();

  // Web pages and links: nothing for an empty text; otherwise the scene is unloaded on a pause
  // while in a game map. Nothing is opened here.
  void OpenDeepLink(const S& link) { MarkSceneForUnload(link); }
  void OpenUrl(const S& openUrl) { MarkSceneForUnload(openUrl); }
  void OpenUrlWithScreendir(const S& openUrl, int32_t sdir) {
    (void)sdir;
    MarkSceneForUnload(openUrl);
  }
  void OpenFullScreenWebViewWithJson(const S& jsonStr) { MarkSceneForUnload(jsonStr); }

  // Captures the screen at the end of this frame through the main camera into a temporary JPEG
  // file and hands texture and path to Lua "PhotoSharePanel.SetCaptureTexture".
  void CaptureCamera();
  // Writes the picture as JPEG to photoFolder under a dated name, then calls Lua
  // "PhotoSharePanel.closePanel". False (logged) when the folder or the file cannot be written.
  bool SaveCapturShot(engine::Texture2D* tex);
  // "jx9_<year>_<month>_<day>.<hour>.<minute>.<second>.png", plain decimal numbers.
  static S CaptureShotName(const engine::DateTime& local);

  void StartFenrikRecord(int32_t zoneId, const S& tag, const S& roomip);
  void PlatformSetZoneRoleId(const S& zoneId_roleid) { mZoneId_Roleid = zoneId_roleid; }
  void PlatformOrrinGetMpInfo(const S& zoneId_roleid) { mZoneId_Roleid = zoneId_roleid; }
  // The payment service's answer: a decimal 32-bit integer for Lua "PlayerData.OrrinChargeCb";
  // nothing for an empty answer, a logged error for any other text.
  void PlatformOrrinLaunchPayCallback(const S& msg);
  void PlatformOrrinPayNeedLoginCb() { PlatformDoReLoginInGame(); }
  void PlatformDoReLoginInGame();
  // Tells the scripts, then asks the player to log in again (a confirm dialog whose yes goes
  // back to the login screen).
  void PlatformNeedReturnLoginReLogin();
  void SetQuorvexVaskelState(const S& vaskelState);
  std::optional<std::map<S, S>> VaskelGetAccountToken() { return std::nullopt; }
  // The publisher's PC assistant's raw keyboard input.
  void RawInputCallback(const S& msg);

  bool isStartQuorvexPlexoScrollNoticeCheck = false;
  S QuorvexGameSurveyUrl;
  S QuorvexVaskelState;
  S QuorvexBoundPhoneUrl;
  S QuorvexBackRewardUrl;
  S QuorvexForumUrl;
  S QuorvexGameIconNetUrl;
  bool isWakeUpFromGameCenterKZ = false;
  bool isWakeUpFromGameCenterYOPA = false;
  int32_t mFenrikZoneId = -1;
  S mFenrikTagMapId;
  S mFenrikRoomIp;
  S mZoneId_Roleid;
  bool _vaskelInitState = false;
  bool _vaskelLoginState = false;
  bool _vaskelPopReady = false;
  bool _vaskelOpenPopSended = false;
  std::vector<std::shared_ptr<LocalPersonInfo>> localQuorvexGameFriends;
  std::shared_ptr<LocalPersonInfo> ownPersonInfo;
  // Where SaveCapturShot writes: the phone's camera folder.
  S photoFolder = kPhotoFolder;

 private:
  void MarkSceneForUnload(const S& text);
  engine::Routine CaptureRoutine();
};
