/*
 * Shows the part of the map around the player, with route dots and marks on top. OnChangeMap loads
 * the map picture, and until it arrives LateUpdate does nothing. After that the player arrow turns
 * every frame, while the window, dots and marks are refreshed on a slower timer. Route dots and
 * other marks live in separate lists but are created by the same helper. World x and z become the
 * two map axes, and mark positions are kept in world units relative to nothing but the map itself.
 */
#include "widgets/minimap/MiniMap.h"

#include <cmath>

#include "core/LogManager.h"
#include "core/MapConfig.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/text/Format.h"
#include "resource/ResourceManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "toolkit/UILabel.h"
#include "toolkit/UITexture.h"
#include "ui/LanguageConfig.h"
#include "ui/UITools.h"
#include "widgets/WidgetsPorts.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Seconds of game time between refreshes, so at most five per second.
constexpr float kSlowUpdateInterval = 0.2f;
constexpr float kRadToDeg = 57.29578f;
constexpr const char* kMaskShader = "QZ/Transparent Mask";

// Accepts null and calls SetActive only on a real change, since this runs for each mark on every
// refresh.
void Show(GameObject* obj, bool on) {
  if (obj && obj->activeSelf() != on) obj->SetActive(on);
}

}  // namespace

void MiniMap::Awake() {
  engine::Shader* shader = ResourceManager::FindShader(kMaskShader);
  if (!shader) LogManager::LogError(std::string("MiniMap: no shader \"") + kMaskShader + "\"");
  mMaterial = engine::Object::New<engine::Material>(shader);
  if (auto* texture = gameObject()->GetComponent<toolkit::UITexture>()) {
    mMapPixelWidth = static_cast<float>(texture->width());
    mMapPixelHeight = static_cast<float>(texture->height());
    // The component's own target for its life (not a pool temporary, which the run counts as
    // lent out).
    rt = engine::Object::New<engine::RenderTexture>(texture->width(), texture->height(), 0);
    texture->set_mainTexture(rt.get());
  } else {
    LogManager::LogError("MiniMap: its object has no texture widget to show the map in");
  }
  GameObject* self = gameObject();
  mTipsIconObj = UITools::FindGameObject(self, "TipsIcon");
  mMapPoint = UITools::FindGameObject(self, "MapPoint");
  mAlertFlag = UITools::FindGameObject(self, "ArrowMsg");
  if (GameObject* arrow = UITools::FindGameObject(self, "Arrow")) mArrow = arrow->transform();
  engine::Transform* parent = transform()->parent();
  engine::Transform* grandparent = parent ? parent->parent() : nullptr;
  // The coordinate label is searched for from two levels up, as it need not be under this object.
  // Without it the coordinates are simply not shown.
  if (grandparent)
    if (GameObject* label = UITools::FindGameObject(grandparent->gameObject(), "CoordLabel"))
      mCoordLabel = label->GetComponent<toolkit::UILabel>();
  const LanguageConfig* language = LanguageConfig::Instance.get();
  const std::shared_ptr<LanguageTab> row = language ? language->GetTab("map_zuobiao") : nullptr;
  // The text is a format with {0} for x and {1} for z; the fallback prints "12,34".
  mCoordDic = row ? row->Text : "{0},{1}";
}

// The widget lets go of the target before it is destroyed, and only if it still shows it, so a
// texture set by someone else stays. A second call finds rt null and does nothing more, which lets
// OnDestroy call this again.
void MiniMap::Destroy() {
  if (engine::RenderTexture* target = rt.get()) {
    if (auto* texture = gameObject()->GetComponent<toolkit::UITexture>(); texture && texture->mainTexture() == target)
      texture->set_mainTexture(nullptr);
    engine::Object::Destroy(target);
  }
  rt = nullptr;
}

void MiniMap::OnDestroy() {
  Destroy();
  if (engine::Material* material = mMaterial.get()) engine::Object::Destroy(material);
  mMaterial = nullptr;
}

void MiniMap::LateUpdate() {
  if (!mMap) return;
  engine::Transform* player = WidgetsPorts::MainPlayer().Transform();
  if (!player) return;
  // Yaw turns clockwise seen from above, while a positive z rotation turns counter-clockwise on
  // screen, hence the minus sign: a yaw of 90 becomes -90.
  if (engine::Transform* arrow = mArrow.get())
    arrow->set_rotation(engine::Quaternion::Euler(0, 0, -player->rotation().eulerAngles().y));
  const float now = engine::Time::time();
  if (now < nextUpdateTime) return;
  nextUpdateTime = now + kSlowUpdateInterval;
  SlowUpdate(player->position());
}

// The window goes first because it sets fScale, which UpdateMarkers divides by. The 2D points hold
// world x and z, so their y is the world z.
void MiniMap::SlowUpdate(Vector3 player) {
  UpdateWindow(player);
  const Vector2 p(player.x, player.z);
  UpdatePathDots(p);
  UpdateMarkers(p);
}

void MiniMap::UpdateWindow(Vector3 player) {
  SceneManager* scene = SceneManager::Instance.get();
  const float w = scene ? static_cast<float>(scene->mCurSceneWidth) : 0;
  const float h = scene ? static_cast<float>(scene->mCurSceneHeight) : 0;
  if (w > 0 && h > 0) {
    // These are the fractions of the map that the window covers. If either exceeds one half, both
    // shrink by the same factor until the larger is 0.5. With a view length of 100 on a 100 by 200
    // map, 1 and 0.5 become 0.5 and 0.25, and fScale is 0.5.
    float sx = mViewLength / w, sy = mViewLength / h;
    if (sx > 0.5f || sy > 0.5f) {
      fScale = 0.5f / std::max(sx, sy);
      sx *= fScale;
      sy *= fScale;
    } else {
      fScale = 1;
    }
    if (engine::Material* material = mMaterial.get()) {
      // The first pair is the window's size and the second its lower corner, placed so that the
      // player is in the middle. At x = 500 on a map 1000 wide with sx = 0.1 the window runs from
      // 0.45 to 0.55. The corner is not clamped, so it can go negative near the border.
      material->SetVector("_Offset", engine::Vector4(sx, sy, player.x / w - sx / 2, player.z / h - sy / 2));
      engine::RenderTexture* target = rt.get();
      if (target && mMap) engine::Graphics::Blit(mMap.get(), target, material);
    }
  } else if (!mToldNoMapSize) {
    // A map without an extent has no window to show; the marks still follow the player.
    mToldNoMapSize = true;
    LogManager::LogError("MiniMap: the current map has no extent (" + std::to_string(static_cast<int>(w)) + " × " +
                         std::to_string(static_cast<int>(h)) + "); the map window is not drawn");
  }
  const Vector3 d = player - mLastPos;
  // The limit is a squared distance, so the label changes after a move of more than 0.1 units.
  // mLastPos moves only then, which lets small steps add up.
  if (d.x * d.x + d.y * d.y + d.z * d.z > 0.01f) {
    mLastPos = player;
    if (toolkit::UILabel* label = mCoordLabel.get())
      label->set_text(engine::Format(mCoordDic, static_cast<int>(std::floor(player.x)),
                                     static_cast<int>(std::floor(player.z))));
  }
}

// The route point nearest the player marks the progress, and only dots after it can show. With
// five points and the nearest at index 2, only dots 3 and 4 remain. It is searched anew each time,
// so walking back brings dots back. On a tie the earlier point wins.
void MiniMap::UpdatePathDots(Vector2 p) {
  if (!mFindPathList.empty()) {
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < mFindPathList.size(); ++i) {
      const Vector2 v = mFindPathList[i]->mPos - p;
      const float d = std::sqrt(v.x * v.x + v.y * v.y);
      if (d < best) {
        best = d;
        mPathIndex = static_cast<int>(i);
      }
    }
  }
  for (std::size_t i = 0; i < mFindPathList.size(); ++i) {
    GameObject* dot = mFindPathList[i]->mObj.get();
    if (!dot) continue;
    const Vector2 v = mFindPathList[i]->mPos - p;
    const bool shown = static_cast<int>(i) > mPathIndex && std::fabs(v.x) < mViewLength && std::fabs(v.y) < mViewLength;
    Show(dot, shown);
    if (shown) dot->transform()->set_localPosition(MapPosition(v));
  }
}

void MiniMap::UpdateMarkers(Vector2 p) {
  const float half = mViewLength / 2;
  for (const std::shared_ptr<TipsIcon>& icon : mTipsIconList) {
    GameObject* obj = icon->mObj.get();
    if (!obj) continue;
    // Dividing by fScale matches the enlarged window: at 0.5, a mark 20 units away is placed as if
    // it were 40 away.
    const Vector2 v = (icon->mPos - p) / fScale;
    const float ax = std::fabs(v.x), ay = std::fabs(v.y);
    if (ax >= half || ay >= half) {
      Show(obj, false);
      if (!icon->mbNeedAlert) continue;
      // The flag may have been set without an arrow: make it now.
      if (!icon->mAlertObj) icon->SetAlert(true, mAlertFlag.get());
      GameObject* arrow = icon->mAlertObj.get();
      if (!arrow) continue;
      // The offset is shortened along its own direction until its larger axis touches the edge.
      // With half = 50, (200, 100) is multiplied by 0.25 and becomes (50, 25).
      const Vector2 edge = ax > ay ? v * (half / ax) : v * (half / ay);
      arrow->transform()->set_localPosition(MapPosition(edge));
      // The angle is measured from the map's positive x axis, counter-clockwise; (50, 25) gives
      // about 26.6 degrees.
      arrow->transform()->set_localRotation(engine::Quaternion::Euler(0, 0, std::atan2(edge.y, edge.x) * kRadToDeg));
      Show(arrow, true);
    } else {
      const Vector3 at = MapPosition(v);
      Show(obj, true);
      obj->transform()->set_localPosition(at);
      GameObject* arrow = icon->mAlertObj.get();
      // Back inside the window, the mark itself is visible again and replaces the arrow.
      if (icon->mbNeedAlert && arrow && arrow->activeSelf()) {
        Show(arrow, false);
        arrow->transform()->set_localPosition(at);
      }
    }
  }
}

// An unknown id is logged and leaves the current picture in place.
void MiniMap::OnChangeMap(int mapId) {
  const MapConfig* maps = MapConfig::Instance.get();
  const std::shared_ptr<MapTab> row = maps ? maps->GetTab(mapId) : nullptr;
  if (!row) {
    LogManager::LogError("MapConfig中 小地图没有找到数据 ID = " + std::to_string(mapId));
    return;
  }
  mToldNoMapSize = false;
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return;
  // Loads can finish out of order, so each call takes a new number and the callback drops any
  // other. If map A gets 1 and map B gets 2, a late answer for A finds 1 against 2 and is ignored.
  const int ticket = ++mLoadTicket;
  // The callback holds a Ref instead of the raw pointer, so it can tell when the map was destroyed
  // during the load.
  engine::Ref<MiniMap> self(this);
  resources->Load(row->MapTexture, false, engine::Variant(),
                  AsyncLoadCallBack([self, ticket, path = row->MapTexture](engine::Variant, engine::Object* asset) {
                    MiniMap* map = self.get();
                    if (!map || ticket != map->mLoadTicket) return;
                    auto* picture = dynamic_cast<engine::Texture2D*>(asset);
                    if (!picture) LogManager::LogError("MiniMap: the map picture \"" + path + "\" is not a texture");
                    // An asset of the wrong type leaves this null, and LateUpdate then stops
                    // refreshing until a later load succeeds.
                    map->mMap = picture;
                    if (engine::Material* material = map->mMaterial.get()) material->SetTexture("_MainTex", picture);
                  }));
}

// Clones the template under the marks' parent and wraps it. The caller sets the position, and must
// handle null when the template, parent or copy is not available.
std::shared_ptr<TipsIcon> MiniMap::NewMark(const std::string& spriteName, TipsIcon::ePointType type) {
  GameObject* templ = mMapPoint.get();
  GameObject* parent = mTipsIconObj.get();
  if (!templ || !parent) {
    LogManager::LogError("MiniMap: the panel has no \"MapPoint\" template or \"TipsIcon\" parent for marks");
    return nullptr;
  }
  GameObject* copy = engine::Instantiate(templ);
  if (!copy) return nullptr;
  copy->transform()->SetParent(parent->transform(), false);
  copy->transform()->set_localScale(Vector3(1, 1, 1));
  auto icon = std::make_shared<TipsIcon>(copy, type);
  icon->SetSpriteName(spriteName);
  return icon;
}

// The old route is removed before the player is looked up, so it goes even when no new one can be
// drawn. An empty path just clears the route. The last point gets the end icon.
void MiniMap::OnEventFindPath(const std::string& iconName, const std::string& endIconName,
                              const std::vector<Vector2>& path) {
  mPathIndex = 0;
  ClearTipsIcon(0);
  engine::Transform* player = WidgetsPorts::MainPlayer().Transform();
  if (!player) return;
  const Vector3 at = player->position();
  const Vector2 p(at.x, at.z);
  for (std::size_t i = 0; i < path.size(); ++i) {
    std::shared_ptr<TipsIcon> dot =
        NewMark(i + 1 == path.size() ? endIconName : iconName, TipsIcon::ePointType::eFindPath);
    if (!dot) return;
    dot->mPos = path[i];
    dot->mObj->transform()->set_localPosition(MapPosition(path[i] - p));
    mFindPathList.push_back(std::move(dot));
  }
}

// The list and the caller share the returned icon. Its object is not placed here; that happens on
// the next refresh.
std::shared_ptr<TipsIcon> MiniMap::AddTipsIconToMap(const std::string& iconName, Vector2 position,
                                                    TipsIcon::ePointType type, int id) {
  std::shared_ptr<TipsIcon> icon = NewMark(iconName, type);
  if (!icon) return nullptr;
  icon->mID = id;
  icon->mPos = position;
  mTipsIconList.push_back(icon);
  return icon;
}

// Type 0 stands for the route list and returns before the other marks are looked at. Other values
// are compared with each mark's type.
void MiniMap::ClearTipsIcon(int type) {
  if (type == 0) {
    for (const std::shared_ptr<TipsIcon>& dot : mFindPathList)
      if (GameObject* obj = dot->mObj.get()) engine::Object::Destroy(obj);
    mFindPathList.clear();
    return;
  }
  std::erase_if(mTipsIconList, [type](const std::shared_ptr<TipsIcon>& icon) {
    if (static_cast<int>(icon->mType) != type) return false;
    icon->Destroy();
    return true;
  });
}

void MiniMap::ClearTipsIconByID(int id) {
  for (auto it = mTipsIconList.begin(); it != mTipsIconList.end(); ++it) {
    if ((*it)->mID != id) continue;
    (*it)->Destroy();
    // Erasing invalidates the iterator, so the loop ends here. Of several marks with the same id,
    // only the earliest added is removed.
    mTipsIconList.erase(it);
    return;
  }
}

void MiniMap::SetAlert(const std::shared_ptr<TipsIcon>& icon, bool state) {
  if (icon) icon->SetAlert(state, mAlertFlag.get());
}

void ReflectMiniMap() {
  using engine::Reflect;
  using M = MiniMap;
  // AddTipsIconToMap is bound twice, with and without an id, because a member pointer does not
  // carry default arguments.
  Reflect<M>()
      .Field("mViewLength", &M::mViewLength, engine::Serialized)
      .Method("OnChangeMap", &M::OnChangeMap)
      .Method("OnEventFindPath", &M::OnEventFindPath)
      .Method("AddTipsIconToMap", [](M& m, const std::string& name, Vector2 pos, TipsIcon::ePointType type) {
        return m.AddTipsIconToMap(name, pos, type);
      })
      .Method("AddTipsIconToMap",
              [](M& m, const std::string& name, Vector2 pos, TipsIcon::ePointType type, int id) {
                return m.AddTipsIconToMap(name, pos, type, id);
              })
      .Method("ClearTipsIcon", &M::ClearTipsIcon)
      .Method("ClearTipsIconByID", &M::ClearTipsIconByID)
      .Method("SetAlert", &M::SetAlert);
}
