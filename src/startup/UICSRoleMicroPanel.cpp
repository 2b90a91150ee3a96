/*
 * Runs the mini client's panel, shown while the rest of the game downloads: a profession showcase,
 * a page of web links and the download progress. OnOpen reads the showcase table, then
 * OnLoadFinish finds the template's parts, wires them and asks the downloader for its current
 * state. From then on toggles drive the MicroRoleItem objects, the downloader drives the progress
 * methods, and Update moves the background while the pages are dragged. Callbacks that can outlive
 * the panel hold a Ref and test it before use.
 */
#include "startup/UICSRoleMicroPanel.h"

#include <exception>
#include <utility>

#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/text/Format.h"
#include "engine/text/StringUtil.h"
#include "startup/LoadingPanel.h"
#include "startup/MiniClientDownLoader.h"
#include "startup/RoleMicroConfig.h"
#include "startup/StartupModule.h"
#include "startup/StartupPorts.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "toolkit/UIToggle.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"

namespace {

constexpr double kBytesPerMegabyte = 1048576.0;

// Searches by name and passes a null root through as null, so lookups can be nested without a test
// at each level.
engine::GameObject* Named(engine::GameObject* root, std::string_view name) {
  return root ? UITools::FindGameObject(root, name) : nullptr;
}

// Takes an exact path from the root, for names such as "Sprite" that occur under several parents.
engine::GameObject* AtPath(engine::GameObject* root, std::string_view path) {
  engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
  return t ? t->gameObject() : nullptr;
}

// The last link of a nested lookup: a missing object and a missing component both come out as
// null.
template <class T>
T* ComponentOf(engine::GameObject* go) {
  return go ? go->GetComponent<T>() : nullptr;
}

// Only web pages leave the game for the browser: a key without a row (which shows itself) or an
// address of another scheme is refused with an error.
bool IsWebAddress(std::string_view address) {
  const std::string lower = engine::ToLowerInvariant(address);
  return (engine::StartsWith(lower, "http://") && lower.size() > 7) ||
         (engine::StartsWith(lower, "https://") && lower.size() > 8);
}

}  // namespace

// ---- MicroRoleItem ---------------------------------------------------------------------------

MicroRoleItem::MicroRoleItem(int32_t profession, toolkit::UITexture* rolePic, engine::GameObject* descNode,
                             toolkit::UIToggle* toggle, std::shared_ptr<RoleMicroTab> tab, PictureAsk pictureAsk)
    : profession(profession),
      toggle(toggle),
      tab(std::move(tab)),
      rolePic(rolePic),
      descNode(descNode),
      pictureAsk_(std::move(pictureAsk)) {}

// Fills the description shared by all professions from this item's row. Without a row or a
// description node nothing changes, and the previous profession's texts stay.
void MicroRoleItem::OnSelected() {
  engine::GameObject* desc = descNode.get();
  if (!tab || !desc) return;
  auto setText = [desc](const char* name, const std::string& key) {
    if (auto* label = ComponentOf<toolkit::UILabel>(Named(desc, name))) label->set_text(UITools::GetString(key));
  };
  setText("DescribeTxt", tab->Describe);
  setText("Jobname", tab->Name);
  setText("Type1", tab->CareerAnchor);
  if (auto* q = ComponentOf<toolkit::UISprite>(AtPath(desc, "Head1/Sprite"))) q->set_spriteName(tab->QHeadIcon);
  if (auto* normal = ComponentOf<toolkit::UISprite>(AtPath(desc, "Head2/Sprite"))) normal->set_spriteName(tab->HeadIcon);
  // A newly picked profession starts in Q style. The direct call below applies it whether or not
  // setting the toggle raises its change callback.
  if (auto* head = ComponentOf<toolkit::UIToggle>(AtPath(desc, "Head1"))) head->Set(true);
  ToggleQMode(true);
}

// Greys the icon of the style not in use, then asks for the matching body picture. The icons
// change even when the item has no row.
void MicroRoleItem::ToggleQMode(bool isQMode) {
  engine::GameObject* desc = descNode.get();
  if (auto* q = ComponentOf<toolkit::UISprite>(AtPath(desc, "Head1/Sprite"))) q->SetGrey(!isQMode);
  if (auto* normal = ComponentOf<toolkit::UISprite>(AtPath(desc, "Head2/Sprite"))) normal->SetGrey(isQMode);
  if (!tab) return;
  const std::string path = isQMode ? tab->QBodyIcon : tab->BodyIcon;
  // With no path there is nothing to ask for, so the present picture and the ask in force both
  // stay.
  if (path.empty()) return;
  // The string is shared by all items and names the newest request. If profession 1's picture is
  // asked for and then profession 2's, the string holds the second path, and the first picture is
  // ignored when it arrives late.
  if (pictureAsk_) *pictureAsk_ = path;
  // The load may end after the panel is gone, so the callback carries copies and a Ref to the
  // widget, nothing of this item.
  engine::Ref<toolkit::UITexture> pic = rolePic;
  PictureAsk ask = pictureAsk_;
  UITools::LoadRes(UICSRoleMicroPanel::kPanelName, path, engine::Variant(path),
                   AsyncLoadCallBack([pic, ask, path](engine::Variant, engine::Object* asset) {
                     // A picture that fails, is no texture or was asked for before the one in
                     // force leaves the picture as it is.
                     auto* texture = dynamic_cast<engine::Texture*>(asset);
                     // All three conditions are tested at arrival, because the widget and the ask
                     // can change while the load runs.
                     toolkit::UITexture* widget = pic.get();
                     if (!texture || !widget || (ask && *ask != path)) return;
                     widget->set_mainTexture(texture);
                   }));
}

// ---- UICSRoleMicroPanel ----------------------------------------------------------------------

void UICSRoleMicroPanel::OnOpen() {
  UIPanelBase::OnOpen();
  // Each opening reads the showcase's table afresh; a missing table leaves it empty.
  std::shared_ptr<RoleMicroConfig> table = NewConfigInstance<RoleMicroConfig>();
  // The text is needed just for parsing, so it is loaded at once and released in this same block.
  IResourceTextSource& source = CorePorts::TextSource();
  if (std::optional<std::string> text = source.LoadNow(RoleMicroConfig::kFile)) {
    try {
      // A parse error is logged and must not keep the panel from opening; being caught here, it
      // also lets the Release below run.
      table->LoadConfig(*text);
    } catch (const std::exception& e) {
      LogManager::LogError(std::string("configuration table ") + RoleMicroConfig::kFile + ": " + e.what());
    }
    source.Release(RoleMicroConfig::kFile);
  }
  Instance = engine::Ref<UICSRoleMicroPanel>(this);
}

void UICSRoleMicroPanel::OnLoadFinish() {
  UIPanelBase::OnLoadFinish();
  if (LoadingPanel* loading = LoadingPanel::Instance.get()) loading->ShowHide(false);
  // Must come before the steps below, which use the parts found here.
  FindParts();
  FillGameVersionLabel(versionLabel.get(), GameVersionType::CurVersion);
  if (engine::GameObject* notice = noticeBtn.get()) {
    toolkit::UIEventListener::Get(notice)->onClick += [](engine::GameObject*) {
      StartupPorts::PublisherNotice().ShowAfterLoginNotice(true);
    };
  }
  // The downloader's callbacks may be called after the panel has closed; through the Ref such
  // calls do nothing.
  engine::Ref<UICSRoleMicroPanel> self(this);
  downloadCallback = [self](int64_t cur, int64_t all) {
    if (UICSRoleMicroPanel* p = self.get()) p->OnDownloadProgress(cur, all);
  };
  unzipFinished = [self] {
    if (UICSRoleMicroPanel* p = self.get()) p->OnUnzipFinished();
  };
  // Both pages are wired before the downloader reports, since a report can fill labels and even
  // open the wait panel.
  BuildShowcase();
  BuildContentPage();
  // What the downloader reported before the template was in.
  if (MiniClientDownLoader* downloader = MiniClientDownLoader::Instance.get()) downloader->ReportToPanel();
}

void UICSRoleMicroPanel::OnRefresh() { UIPanelBase::OnRefresh(); }
void UICSRoleMicroPanel::OnClose() { UIPanelBase::OnClose(); }
void UICSRoleMicroPanel::OnShow() { UIPanelBase::OnShow(); }
void UICSRoleMicroPanel::OnHide() { UIPanelBase::OnHide(); }

// Looks up the template's parts once and keeps them. A part the template lacks stays null, and the
// methods using it skip it, so an incomplete template loses single features instead of failing.
void UICSRoleMicroPanel::FindParts() {
  engine::GameObject* root = gameObject();
  downloadSpeedLabel = ComponentOf<toolkit::UILabel>(Named(root, "downloadSpeedLabel"));
  downloadSlider = ComponentOf<toolkit::UIProgressBar>(Named(root, "Slider"));
  versionLabel = ComponentOf<toolkit::UILabel>(Named(root, "versionsLb"));
  rightBtn = Named(root, "ChangeBtn");
  noticeBtn = Named(root, "CompleteBtn");
  scrollNode = ComponentOf<toolkit::UIScrollView>(Named(root, "Scroll View"));
  engine::GameObject* bg = Named(root, "bg");
  bgPanelTrans = bg ? bg->transform() : nullptr;
  toolkit::UIScrollView* pages = scrollNode.get();
  engine::GameObject* pagesObject = pages ? pages->gameObject() : nullptr;
  csRoleNode = AtPath(pagesObject, "CSRole");
  contentNode = AtPath(pagesObject, "Content");
  roleDescNode = AtPath(csRoleNode.get(), "AnchorRT/Describe");
  // Without the scroll view there is nothing to drag, so the handlers below are left out; the
  // labels and buttons found above still work.
  if (!pages) {
    LogManager::LogError(std::string("panel ") + kPanelName + ": its template has no \"Scroll View\"");
    return;
  }
  engine::Ref<UICSRoleMicroPanel> self(this);
  // From here until the pages stop, Update moves the background each frame.
  pages->onDragStarted = [self](engine::Vector2) {
    if (UICSRoleMicroPanel* p = self.get()) p->moveFlag = true;
  };
  // The flag is cleared after a last FollowPages; otherwise the background would stay where the
  // previous Update left it. Movement that did not begin with a drag is ignored.
  pages->onStoppedMoving.Add([self] {
    UICSRoleMicroPanel* p = self.get();
    if (!p || !p->moveFlag) return;
    p->FollowPages();  // where the pages came to rest
    p->moveFlag = false;
  });
}

// Creates one item per profession and connects the profession toggles and the two style toggles.
// Any items of an earlier build are dropped first.
void UICSRoleMicroPanel::BuildShowcase() {
  itemDic.clear();
  engine::GameObject* showcase = csRoleNode.get();
  if (!showcase) return;
  auto* rolePic = ComponentOf<toolkit::UITexture>(AtPath(showcase, "RolePic"));
  const std::shared_ptr<RoleMicroConfig> table = RoleMicroConfig::Instance;
  // One string for all items, so a request by one profession outdates a pending request of
  // another.
  auto pictureAsk = std::make_shared<std::string>();
  engine::Ref<UICSRoleMicroPanel> self(this);
  for (int32_t profession = 1; profession <= kProfessions; ++profession) {
    auto* toggle = ComponentOf<toolkit::UIToggle>(AtPath(showcase, "AnchorB/Pro" + std::to_string(profession)));
    std::shared_ptr<RoleMicroTab> row = table ? table->GetTab(profession) : nullptr;
    if (!row) LogManager::LogWarning("UICSRoleMicro: the showcase table has no profession " + std::to_string(profession));
    // Stored even when the row or the toggle is missing, so the dictionary has an entry for each
    // profession from 1 to kProfessions; the lookup of itemDic[1] at the end relies on this.
    auto item = std::make_shared<MicroRoleItem>(profession, rolePic, roleDescNode.get(), toggle, row, pictureAsk);
    itemDic[profession] = item;
    if (!toggle) continue;
    engine::Ref<toolkit::UIToggle> picker(toggle);
    // Holding the item by shared pointer keeps it alive as long as the toggle keeps this handler,
    // even after itemDic is cleared.
    toggle->onChange.Add([picker, item] {
      toolkit::UIToggle* t = picker.get();
      // The callback also comes when a toggle goes off; just the one switched on may fill the
      // description.
      if (!t || !t->value()) return;
      // Has to precede OnSelected: that sets the "Head1" toggle, whose handler finds its item
      // through SelectedIndex.
      MicroRoleItem::set_SelectedIndex(item->profession);
      item->OnSelected();
    });
  }
  // The profession is looked up when the toggle changes, not when it is bound, so one pair of
  // handlers serves whichever profession is selected then.
  auto styleSwitch = [self](bool isQMode) {
    return [self, isQMode] {
      UICSRoleMicroPanel* p = self.get();
      if (!p) return;
      auto it = p->itemDic.find(MicroRoleItem::SelectedIndex());
      if (it != p->itemDic.end()) it->second->ToggleQMode(isQMode);
    };
  };
  // "Head1" stands for the Q style and "Head2" for the normal one, the same pairing as in
  // ToggleQMode.
  for (const auto& [name, isQMode] : {std::pair{"Head1", true}, std::pair{"Head2", false}}) {
    auto* head = ComponentOf<toolkit::UIToggle>(AtPath(roleDescNode.get(), name));
    if (!head) continue;
    engine::Ref<toolkit::UIToggle> ref(head);
    auto apply = styleSwitch(isQMode);
    head->onChange.Add([ref, apply] {
      if (toolkit::UIToggle* t = ref.get(); t && t->value()) apply();
    });
  }
  // The first profession is chosen last, when the handlers are in place to react to its toggle.
  // The index is set directly too, so the style toggles have a profession even if its toggle is
  // missing.
  MicroRoleItem::set_SelectedIndex(1);
  if (toolkit::UIToggle* first = itemDic[1]->toggle.get()) first->Set(true);
}

void UICSRoleMicroPanel::BindLink(engine::GameObject* page, const char* path, const char* addressKey) {
  engine::GameObject* button = AtPath(page, path);
  if (!button) return;
  // The handler keeps its own copy of the key, independent of the caller's pointer.
  const std::string key = addressKey;
  toolkit::UIEventListener::Get(button)->onClick += [key](engine::GameObject*) {
    // Resolved at each click, so the address comes from the text table as it is at that moment.
    const std::string address = UITools::GetString(key);
    if (!IsWebAddress(address)) {
      LogManager::LogError("UICSRoleMicro: \"" + key + "\" gives no web address (\"" + address + "\"); nothing opens");
      return;
    }
    engine::Application::OpenURL(address);
  };
}

void UICSRoleMicroPanel::BuildContentPage() {
  engine::GameObject* page = contentNode.get();
  // A picture and the sprite beside it share a key, so a click on either opens the same address.
  static constexpr std::pair<const char*, const char*> kLinks[] = {
      {"Anchor/Video/Texture", "mini_download_video_url"},
      {"Anchor/Video/Sprite", "mini_download_video_url"},
      {"Anchor/Comic/Texture", "mini_download_cartoon_url"},
      {"Anchor/Comic/Sprite (1)", "mini_download_cartoon_url"},
      {"AnchorRT/AnchorR/RecommonBtn", "mini_download_game_url"},
      {"AnchorRT/AnchorR/StrategyBtn", "mini_download_strategy_url"},
  };
  for (const auto& [path, key] : kLinks) BindLink(page, path, key);
  if (auto* video = ComponentOf<toolkit::UILabel>(AtPath(page, "Anchor/Video/Type2")))
    UITools::FillLabel(video, "mini_download_video");
  if (auto* comic = ComponentOf<toolkit::UILabel>(AtPath(page, "Anchor/Comic/Type2")))
    UITools::FillLabel(comic, "mini_download_cartoon");
  if (engine::GameObject* notice = noticeBtn.get()) notice->SetActive(false);
}

// Shows the byte counts in megabytes and detects the end of the download. With cur 52428800 and
// all 104857600 the text is "50.0,100.0" and the slider stands at 0.5.
void UICSRoleMicroPanel::OnDownloadProgress(int64_t cur, int64_t all) {
  const double current = static_cast<double>(cur) / kBytesPerMegabyte;
  const double total = static_cast<double>(all) / kBytesPerMegabyte;
  // Without a total (the configuration gave none) the line names none and the slider waits.
  const std::string totalText = all > 0 ? engine::Format("{0:F1}", total) : std::string("?");
  UITools::FillLabel(downloadSpeedLabel.get(), "mini_download", engine::Format("{0:F1}", current) + "," + totalText);
  if (toolkit::UIProgressBar* slider = downloadSlider.get())
    slider->set_value(all > 0 ? static_cast<float>(current / total) : 0.0f);
  // The flag makes the end a one-time event, so repeated reports of a full download do not open
  // the wait panel again. Without a positive total the end is not detected here.
  if (downloadFinishFlag || all <= 0 || cur < all) return;
  downloadFinishFlag = true;
  FillGameVersionLabel(versionLabel.get(), GameVersionType::FixVersion);
  UITools::OpenPanel(kWaitPanel, kWaitCommand);
}

void UICSRoleMicroPanel::OnUnzipFinished() { UITools::ClosePanel(kWaitPanel); }

// Other version kinds are ignored, and the label keeps its text.
void UICSRoleMicroPanel::SetCurGameVersion(GameVersionType version) {
  if (version != GameVersionType::CurVersion && version != GameVersionType::FixVersion) return;
  FillGameVersionLabel(versionLabel.get(), version);
}

void UICSRoleMicroPanel::Update() {
  if (moveFlag) FollowPages();
}

// Moves the background at half the pages' speed, which gives an impression of depth: pages at x =
// -400 put it at x = -200. Its y and z are kept.
void UICSRoleMicroPanel::FollowPages() {
  toolkit::UIScrollView* pages = scrollNode.get();
  if (!pages) return;
  const float x = pages->transform()->localPosition().x;
  if (engine::Transform* bg = bgPanelTrans.get()) {
    engine::Vector3 p = bg->localPosition();
    bg->set_localPosition(engine::Vector3(x * 0.5f, p.y, p.z));
  }
  // Hidden for good: nothing shows the hint again.
  if (x <= kHintGoneAtX)
    if (engine::GameObject* hint = rightBtn.get()) hint->SetActive(false);
}

void ReflectUICSRoleMicroPanel() {
  // A native panel the downloader opens and feeds; scripts reach nothing of it.
  engine::Reflect<UICSRoleMicroPanel>();
  // Ties the panel's name to a factory that adds this class to the given object.
  UiPorts::SetNativePanel(UICSRoleMicroPanel::kPanelName,
                          [](engine::GameObject& go) -> UIPanelBase* { return go.AddComponent<UICSRoleMicroPanel>(); });
}
