#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "startup/GameVersionLabel.h"
#include "ui/UIPanelBase.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace toolkit {
class UILabel;
class UIProgressBar;
class UIScrollView;
class UITexture;
class UIToggle;
}  // namespace toolkit
class RoleMicroTab;

// One profession of the mini client's role showcase: its picker toggle and table row, and the
// body picture and description node all professions share.
class MicroRoleItem {
 public:
  // The body picture path asked for last; a picture that arrives for an older ask is dropped.
  using PictureAsk = std::shared_ptr<std::string>;

  MicroRoleItem(int32_t profession, toolkit::UITexture* rolePic, engine::GameObject* descNode,
                toolkit::UIToggle* toggle, std::shared_ptr<RoleMicroTab> tab, PictureAsk pictureAsk);

  int32_t profession;
  engine::Ref<toolkit::UIToggle> toggle;
  std::shared_ptr<RoleMicroTab> tab;  // none when the table has no row for the profession
  engine::Ref<toolkit::UITexture> rolePic;
  engine::Ref<engine::GameObject> descNode;

  // The profession shown, -1 until the panel has chosen one.
  static int32_t SelectedIndex() { return selected_.value().index; }
  static void set_SelectedIndex(int32_t index) { selected_.value().index = index; }

  // Shows the profession's texts and head icons, switches the Q-style head on and shows the Q style.
  void OnSelected();
  // Greys the head icon of the other style and shows the body picture of this one.
  void ToggleQMode(bool isQMode);

 private:
  struct Selection {
    int32_t index = -1;
  };
  static inline engine::PerEngine<Selection> selected_;
  PictureAsk pictureAsk_;
};

// The mini client's native panel "UICSRoleMicro": the download progress in megabytes with a
// slider, the version line, the wait panel while the packages unpack, and two pages to pass the
// time: a showcase of the eight professions (normal or Q style) and links to web pages. The
// mini-client downloader feeds it through downloadCallback and unzipFinished.
class UICSRoleMicroPanel : public UIPanelBase {
  MM_OBJECT(UICSRoleMicroPanel, UIPanelBase)
 public:
  static constexpr const char* kPanelName = "UICSRoleMicro";
  static constexpr const char* kWaitPanel = "UINetConnect";
  static constexpr const char* kWaitCommand = "micro_zipping";
  static constexpr int32_t kProfessions = 8;
  // The page pair's local x at or below which the swipe hint goes for good.
  static constexpr float kHintGoneAtX = -100;

  static inline engine::PerEngine<engine::Ref<UICSRoleMicroPanel>> Instance;

  UICSRoleMicroPanel() = default;

  // Bytes done and bytes in all; set when the template is in.
  std::function<void(int64_t curDownloadSize, int64_t allDownloadSize)> downloadCallback;
  std::function<void()> unzipFinished;

  engine::Ref<toolkit::UILabel> downloadSpeedLabel, versionLabel;
  engine::Ref<toolkit::UIProgressBar> downloadSlider;
  engine::Ref<engine::GameObject> rightBtn, noticeBtn;
  engine::Ref<toolkit::UIScrollView> scrollNode;
  engine::Ref<engine::Transform> bgPanelTrans;
  engine::Ref<engine::GameObject> csRoleNode, contentNode, roleDescNode;
  bool moveFlag = false;            // the pages are dragged or still moving
  bool downloadFinishFlag = false;  // the download was reported complete (once a panel life)
  std::map<int32_t, std::shared_ptr<MicroRoleItem>> itemDic;

  void OnOpen() override;
  void OnLoadFinish() override;
  void OnRefresh() override;
  void OnClose() override;
  void OnShow() override;
  void OnHide() override;
  void Update() override;

  void SetCurGameVersion(GameVersionType version);

 private:
  void FindParts();
  void BuildShowcase();
  void BuildContentPage();
  void OnDownloadProgress(int64_t cur, int64_t all);
  void OnUnzipFinished();
  // The background follows the pages at half their x; far enough left, the swipe hint goes.
  void FollowPages();
  void BindLink(engine::GameObject* page, const char* path, const char* addressKey);
};
