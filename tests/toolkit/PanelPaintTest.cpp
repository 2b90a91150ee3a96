// The toolkit's panels as the render step paints them.
#include <string>

#include "ToolkitTestUtil.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"

using namespace engine;
using namespace toolkit;
using toolkit_test::UITest;

namespace {

// Fixture that reads back the painted screen and builds red test labels. A test steps a frame
// before calling Screen, since pixels are taken from what has been rendered.
class PanelPaintTest : public UITest {
 protected:
  std::vector<Color32> Screen() {
    int w = 0, h = 0;
    return ScreenPixels(w, h);
  }
  // Pixels are stored row by row and the width is fixed at 1920, so (1160, 540) is index 540 *
  // 1920 + 1160 = 1037960. Nothing checks the range; an x of 1920 would read the next row.
  static Color32 At(const std::vector<Color32>& px, int x, int y) { return px[static_cast<std::size_t>(y) * 1920 + x]; }

  UILabel* AddLabel(GameObject* parent, const std::string& text) {
    auto* label = AddWidget<UILabel>("Label", parent, {}, 400, 20, 2);
    label->set_bitmapFont(toolkit_test::MakeFixedFont(AddChild("Font", rootGo)));
    // The label takes its size from the text, so the 400 by 20 passed above does not limit the
    // width: 24 characters give 240 units.
    label->set_overflowMethod(UILabel::Overflow::ResizeFreely);
    label->set_color(Color(1, 0, 0, 1));
    label->set_text(text);
    return label;
  }
};

TEST_F(PanelPaintTest, AClippingPanelKeepsItsLabelInsideTheClipRectangle) {
  GameObject* clipGo = AddChild("Clip", rootGo);
  auto* clip = clipGo->AddComponent<UIPanel>();
  clip->set_clipping(UIPanel::Clipping::SoftClip);
  clip->set_baseClipRegion(Vector4(0, 0, 100, 100));
  // Zero softness leaves no fade at the border, so the test can demand a sharp cut.
  clip->set_clipSoftness(Vector2(0, 0));
  AddLabel(clipGo, std::string(24, 'a'));  // 240 units wide, centred on the panel
  Step();
  const std::vector<Color32> px = Screen();
  // The corner lies far from both text and clip, so it gives the plain background colour.
  const Color32 background = At(px, 0, 0);
  int inside = 0;
  // The text would cover x from 840 to 1080 around the centre at 960. The scan starts and ends
  // well beyond that, so a leak on either side is caught.
  for (int y = 520; y < 560; ++y)
    for (int x = 700; x < 1220; ++x) {
      const bool painted = At(px, x, y) != background;
      // The clip is 100 wide around 960, which leaves 910 up to but not including 1010.
      if (x < 910 || x >= 1010) {
        ASSERT_FALSE(painted) << x << "," << y;
      }
      inside += painted;
    }
  // Guards against passing merely because nothing was painted.
  EXPECT_GT(inside, 100);
  // Without the clip the same text reaches past it.
  clip->set_clipping(UIPanel::Clipping::None);
  Step();
  // x = 1060 is past the clip edge at 1010 but within the text, which ends at 1080.
  EXPECT_EQ(At(Screen(), 1060, 540), Color32(255, 0, 0, 255));
}

TEST_F(PanelPaintTest, ASpritePaintsFromItsAtlasTexture) {
  GameObject* go = AddChild("Atlas", rootGo);
  auto* atlas = go->AddComponent<UIAtlas>();
  auto* texture = Object::New<Texture2D>(16, 16, TextureFormat::RGBA32, false);
  // 256 is 16 * 16, one solid green, so stretching the sprite to 32 by 32 cannot change the
  // sampled colour.
  texture->SetPixels32(std::vector<Color32>(256, Color32(0, 255, 0, 255)));
  texture->Apply();
  auto* m = Object::New<Material>(Shader::Find("Unlit/Transparent Colored"));
  m->set_mainTexture(texture);
  atlas->spriteMaterial = m;
  UISpriteData s;
  s.name = "leaf";
  s.width = s.height = 16;
  atlas->spriteList.push_back(s);
  auto* sprite = AddWidget<UISprite>("Sprite", rootGo, {200, 0, 0}, 32, 32, 1);
  sprite->set_atlas(atlas);
  sprite->set_spriteName("leaf");
  Step();
  const CameraRenderRecord& rec = CurrentRenderLog().cameras.back();
  // Calling back() on an empty list is undefined, so this must stop the test first.
  ASSERT_FALSE(rec.draws.empty());
  EXPECT_EQ(rec.draws.back().texture.get(), texture);
  EXPECT_EQ(At(Screen(), 1160, 540), Color32(0, 255, 0, 255));
}

TEST_F(PanelPaintTest, ACameraWithoutAnEventCameraDoesNotPaintPanels) {
  AddLabel(rootGo, "abab");
  camera->set_enabled(false);
  GameObject* mainGo = GameObject::Create("Main");
  // Placed where the UI camera stands, so that the label's absence is not due to a camera looking
  // elsewhere.
  mainGo->transform()->set_position(camera->transform()->position());
  auto* main = mainGo->AddComponent<Camera>();
  main->clearFlags = CameraClearFlags::SolidColor;
  main->backgroundColor = Color(0, 0, 0, 1);
  main->set_orthographic(true);
  main->set_orthographicSize(1);
  main->set_nearClipPlane(0.01f);
  main->set_farClipPlane(10);
  Step();
  // One record shows that the disabled UI camera did not render, and makes index 0 valid below.
  ASSERT_EQ(CurrentRenderLog().cameras.size(), 1u);
  EXPECT_TRUE(CurrentRenderLog().cameras[0].draws.empty());
  for (const Color32& c : Screen()) ASSERT_EQ(c, Color32(0, 0, 0, 255));
}

}  // namespace
