#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "widgets/minimap/TipsIcon.h"

namespace engine {
class GameObject;
class Material;
class RenderTexture;
class Texture;
class Transform;
}  // namespace engine
namespace toolkit {
class UILabel;
}

// The mini-map panel's component, on its texture widget: a window of the current map's picture
// centred on the main player (drawn through the mask material into the widget's render texture
// every 0.2 s of game time), the player's facing arrow every frame, the ground coordinates, the
// dots of the walked path and the scripts' markers, flagged ones with an arrow on the window's
// edge while they lie outside. Icons are placed in their parent's space, the window's centre at
// its origin.
class MiniMap : public engine::Behaviour {
  MM_OBJECT(MiniMap, engine::Behaviour)
 public:
  MiniMap() = default;

  engine::Ref<engine::Texture> mMap;
  engine::Ref<engine::RenderTexture> rt;
  engine::Ref<engine::Material> mMaterial;
  engine::Ref<engine::Transform> mArrow;
  float mViewLength = 200;  // world units across the window
  engine::Vector3 mLastPos{0, 0, 0};
  std::vector<std::shared_ptr<TipsIcon>> mTipsIconList;
  std::vector<std::shared_ptr<TipsIcon>> mFindPathList;  // in path order
  float mMapPixelWidth = 190;
  float mMapPixelHeight = 210;
  engine::Ref<engine::GameObject> mTipsIconObj;
  engine::Ref<toolkit::UILabel> mCoordLabel;
  engine::Ref<engine::GameObject> mMapPoint;
  engine::Ref<engine::GameObject> mAlertFlag;
  std::string mCoordDic;
  int mPathIndex = 0;
  float nextUpdateTime = std::numeric_limits<float>::lowest();
  float fScale = 1;  // zoom on small maps, at most 1

  void OnChangeMap(int mapId);
  void OnEventFindPath(const std::string& iconName, const std::string& endIconName,
                       const std::vector<engine::Vector2>& path);
  std::shared_ptr<TipsIcon> AddTipsIconToMap(const std::string& iconName, engine::Vector2 position,
                                             TipsIcon::ePointType type, int id = -1);
  void ClearTipsIcon(int type);
  void ClearTipsIconByID(int id);
  void SetAlert(const std::shared_ptr<TipsIcon>& icon, bool state);
  // Releases the render texture (also done when the component goes).
  void Destroy();

  // The 0.2 s update at the player's position: window, path dots, markers.
  void SlowUpdate(engine::Vector3 player);

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // A ground offset from the player in the icons' space.
  engine::Vector3 MapPosition(engine::Vector2 v) const {
    return engine::Vector3(mMapPixelWidth * v.x / mViewLength, mMapPixelHeight * v.y / mViewLength, 0);
  }
  void UpdateWindow(engine::Vector3 player);
  void UpdatePathDots(engine::Vector2 p);
  void UpdateMarkers(engine::Vector2 p);
  // A new mark copied from the point template under the icons' parent; null without a template.
  std::shared_ptr<TipsIcon> NewMark(const std::string& spriteName, TipsIcon::ePointType type);

  int mLoadTicket = 0;          // the latest picture request; earlier answers are dropped
  bool mToldNoMapSize = false;  // a map without extent is reported once per map change
};

void ReflectMiniMap();
