// The small panel components that need no Lua: the new-mail flicker, sprite sheets, colliders
// fitted to their widgets and the direction arrow that shows once its target is far enough.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/core/Transform.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UIRegistry.h"
#include "toolkit/UISprite.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"
#include "widgets/small/DirArrow.h"
#include "widgets/small/NewMailMsg.h"
#include "widgets/small/ResizeBoxCollider.h"
#include "widgets/small/Tiling.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

class PanelComponentsTest : public toolkit_test::UITest {
 protected:
  static void ExpectSize(const engine::BoxCollider* box, Vector3 want) {
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(box->size[i], want[i], 1e-3f) << "axis " << i;
  }
};

TEST_F(PanelComponentsTest, TheNewMailIconStaysHiddenUntilSwitchedOnThenSwapsItsSpriteEveryHalfSecond) {
  EXPECT_FALSE(UiPorts::NewMail().Exists());
  UITools::isShowNewMailMsg(true);  // no icon yet: nothing happens
  GameObject* go = AddChild("MailIcon", rootGo);
  auto* icon = go->AddComponent<NewMailMsg>();
  Step(1, 0.125);
  EXPECT_EQ(NewMailMsg::Instance.get(), icon);
  auto* sprite = go->GetComponent<toolkit::UISprite>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(icon->mail.get(), go);
  sprite->set_spriteName("mail");
  UITools::isShowNewMailMsg(false);
  Step(8, 0.125);
  EXPECT_FLOAT_EQ(sprite->alpha(), 0);
  EXPECT_EQ(sprite->spriteName(), "mail");

  UITools::isShowNewMailMsg(true);
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    Step(1, 0.125);
    EXPECT_FLOAT_EQ(sprite->alpha(), 1) << i;
    names.push_back(sprite->spriteName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"mail", "mail", "mail", "mail0", "mail0", "mail0", "mail0", "mail"}));
  UITools::isShowNewMailMsg(false);
  Step(1, 0.125);
  EXPECT_FLOAT_EQ(sprite->alpha(), 0);
}

TEST_F(PanelComponentsTest, ASheetOfFourByTwoShowsEachTileAQuarterSecondTopRowFirst) {
  GameObject* go = AddChild("Sheet", rootGo);
  auto* r = go->AddComponent<engine::MeshRenderer>();
  r->set_sharedMaterial(engine::Object::New<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored")));
  auto* tiling = go->AddComponent<Tiling>();
  tiling->tile_x = 4;
  tiling->tile_y = 2;
  tiling->cycle = 2;
  Step(1, 0.25);
  EXPECT_EQ(tiling->numTile, 8);
  EXPECT_FLOAT_EQ(tiling->timePiece, 0.25f);
  engine::Material* m = r->material();
  EXPECT_EQ(m->mainTextureScale(), Vector2(0.25f, 0.5f));
  const int first = tiling->idxTile;
  std::vector<Vector2> offsets;
  for (int i = 0; i < 8; ++i) {
    Step(1, 0.25);
    EXPECT_EQ(tiling->idxTile, (first + i + 1) % 8) << i;
    if (tiling->idxTile == 5) EXPECT_EQ(m->mainTextureOffset(), Vector2(0.25f, 0)) << "tile 5";
    if (tiling->idxTile == 0) EXPECT_EQ(m->mainTextureOffset(), Vector2(0, 0.5f)) << "tile 0";
  }
  // A late frame steps one tile; what it ran over counts towards the next.
  const int before = tiling->idxTile;
  Step(1, 0.3);
  EXPECT_EQ(tiling->idxTile, (before + 1) % 8);
  Step(1, 0.2);
  EXPECT_EQ(tiling->idxTile, (before + 2) % 8);
  // Enabled again, it starts over at tile 0.
  tiling->set_enabled(false);
  tiling->set_enabled(true);
  EXPECT_EQ(tiling->idxTile, 0);
  EXPECT_EQ(m->mainTextureOffset(), Vector2(0, 0.5f));
}

TEST_F(PanelComponentsTest, TheColliderFitsItsWidgetsOnceTheyAreTallerThanTheMinimum) {
  GameObject* go = AddChild("Fitted", rootGo);
  AddWidget("A", go, Vector3(0, 0, 0), 300, 10, 1);
  AddWidget("B", go, Vector3(0, -15, 0), 300, 20, 1);
  auto* fit = go->AddComponent<ResizeBoxCollider>();
  std::vector<GameObject*> told;
  fit->SetCallBack([&](GameObject* g) { told.push_back(g); });
  // Two rows, 30 units in all.
  Step(3);
  auto* box = go->GetComponent<engine::BoxCollider>();
  ASSERT_NE(box, nullptr);
  // Content of 300 x 30 is taller than 20: fitted, 5 higher.
  ExpectSize(box, Vector3(300, 35, 0));
  EXPECT_EQ(told, std::vector<GameObject*>{go});
  EXPECT_FALSE(fit->enabled());

  // Content no taller than the minimum is not fitted; the component keeps trying and fits the
  // content once it grows.
  GameObject* low = AddChild("Low", rootGo);
  auto* line = AddWidget("Line", low, Vector3(0, 0, 0), 300, 20, 1);
  auto* waiting = low->AddComponent<ResizeBoxCollider>();
  Step(3);
  ExpectSize(low->GetComponent<engine::BoxCollider>(), Vector3(200, 20, 0));
  EXPECT_TRUE(waiting->enabled());
  line->SetDimensions(300, 40);
  Step(2);
  ExpectSize(low->GetComponent<engine::BoxCollider>(), Vector3(300, 45, 0));
  EXPECT_FALSE(waiting->enabled());
  // The facade fits every collider below an object at once.
  line->SetDimensions(300, 60);
  UITools::ResizeAllCollider(rootGo);
  ExpectSize(low->GetComponent<engine::BoxCollider>(), Vector3(300, 65, 0));
}

TEST_F(PanelComponentsTest, TheArrowShowsTheFrameAfterItsTargetFirstReachesTheLimitAndStays) {
  GameObject* arrow = AddChild("Arrow", rootGo);
  auto* sprite = arrow->AddComponent<toolkit::UISprite>();
  GameObject* target = AddChild("Target", rootGo);
  auto* dir = arrow->AddComponent<DirArrow>();
  dir->TargetObject = target;
  dir->disLimit = 100;
  // Screen positions as the UI's event camera sees them; the limit is 100 screen pixels.
  toolkit::UIRegistry::Get().lastEventCamera = eventCamera;
  const Vector3 origin = UITools::GetScreenPosition(arrow->transform()->position());
  target->transform()->set_localPosition(Vector3(1, 0, 0));
  const float pixelsPerUnit = UITools::GetScreenPosition(target->transform()->position()).x - origin.x;
  ASSERT_GT(pixelsPerUnit, 0);
  auto place = [&](float pixels) { target->transform()->set_localPosition(Vector3(0, pixels / pixelsPerUnit, 0)); };
  place(60);
  Step(2);
  EXPECT_FALSE(sprite->enabled());
  EXPECT_FALSE(dir->show);
  place(100);
  Step();
  EXPECT_TRUE(dir->show);
  EXPECT_FALSE(sprite->enabled());
  Step();
  EXPECT_TRUE(sprite->enabled());
  place(10);
  Step(2);
  EXPECT_TRUE(sprite->enabled());
  // It points up at a target above it and right at one beside it.
  EXPECT_NEAR(engine::Quaternion::Angle(arrow->transform()->localRotation(), engine::Quaternion::identity()), 0, 1e-2f);
  target->transform()->set_localPosition(Vector3(50, 0, 0));
  Step();
  EXPECT_NEAR(arrow->transform()->up().x, 1, 1e-4f);
}

}  // namespace
