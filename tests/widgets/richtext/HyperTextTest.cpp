// Hyper text: the rich node list read in text order, pictures and text runs flowed and wrapped
// in a 200 x 100 widget, line breaks, and links that call the scripts' functions and nothing
// else.
#include "RichTextWorld.h"

#include "core/LuaClient.h"
#include "engine/physics/Collider.h"
#include "lua/State.h"
#include "toolkit/UIEventListener.h"
#include "widgets/richtext/HyperText.h"

namespace {

using richtext_test::RichTextWorld;

// Each test hands SetText a JSON description and inspects the nodes it leaves in mContentList.
// Parsing happens inside SetText, but the layout waits in later frames until the nodes' assets are
// there, so positions and line objects may be read only after Arrive. Coordinates are local to the
// widget's centre: 200 x 100 runs from -100 to 100 across and from 50 down to -50. The expected
// positions are the centres of pictures and text lines, not their corners.
class HyperTextTest : public RichTextWorld {
 protected:
  HyperText* Hyper(int width = 200, int height = 100) {
    engine::GameObject* go = engine::GameObject::Create("notice");
    auto* widget = go->AddComponent<toolkit::UIWidget>();
    widget->SetDimensions(width, height);
    widget->set_depth(3);
    return go->AddComponent<HyperText>();
  }
  // The assets arrive: the fixed font for text nodes, the test atlas for pictures.
  void Arrive(HyperText* hyper) {
    // A line break matches neither cast and only has IsEnd set. Font and atlas must be in place
    // before the step, because that frame measures and builds.
    for (const auto& node : hyper->mContentList) {
      if (auto* text = dynamic_cast<TextNode*>(node.get())) text->m_pLabel->set_trueTypeFont(font);
      if (auto* image = dynamic_cast<ImageNode*>(node.get())) image->m_pSprite->set_atlas(atlas);
      node->IsEnd = true;
    }
    player.Step(0.1);
  }
  static engine::Vector3 At(const std::shared_ptr<HyperNode>& node) { return node->m_pGameObj->transform()->localPosition(); }
  // A text node's own object holds one child for each line it was broken into, in line order.
  static std::vector<engine::GameObject*> Lines(const std::shared_ptr<HyperNode>& node) {
    std::vector<engine::GameObject*> out;
    engine::Transform* t = node->m_pGameObj->transform();
    for (int i = 0; i < t->childCount(); ++i) out.push_back(t->GetChild(i)->gameObject());
    return out;
  }
  // Type has to be the first key: a node that opens with Size fails the whole description, as the
  // first bad case below shows.
  static std::string Picture(int w, int h) {
    return R"({"Type":1,"Atlas":"icons","Sprite":"spr","Size":")" + std::to_string(w) + "|" + std::to_string(h) + R"("})";
  }
};

TEST_F(HyperTextTest, NodesOfEveryArrayShowInTextOrder) {
  HyperText* hyper = Hyper();
  // "b" stands before "a" so that text order and key order differ: reading the arrays sorted by
  // name would put the picture first.
  hyper->SetText(R"({"b":[{"Type":3},{"Type":2,"Text":"hi","Size":"16|16","Color":"#ff0000"}],"a":[)" + Picture(20, 20) + "]}");
  ASSERT_EQ(hyper->mContentList.size(), 3u);
  EXPECT_EQ(hyper->mContentList[0]->m_nType, 3);
  EXPECT_EQ(hyper->mContentList[1]->m_nType, 2);
  EXPECT_EQ(hyper->mContentList[2]->m_nType, 1);
  EXPECT_TRUE(hyper->NeedBuild);
  player.Step(0.1);
  EXPECT_TRUE(hyper->NeedBuild) << "waits for its atlas and font";
  // Destroyed while it waits, it takes its nodes' objects along.
  HyperText* waiting = Hyper();
  waiting->SetText(R"({"a":[)" + Picture(20, 20) + "]}");
  // Taken before the destruction, since the node list goes with its component; the reference turns
  // false once the object is gone.
  engine::Ref<engine::GameObject> pending(waiting->mContentList[0]->m_pGameObj.get());
  engine::Object::DestroyImmediate(waiting->gameObject());
  EXPECT_FALSE(pending);
  Arrive(hyper);
  EXPECT_FALSE(hyper->NeedBuild);
  EXPECT_EQ(hyper->transform()->childCount(), 2) << "the break has no object";
  const std::vector<engine::GameObject*> lines = Lines(hyper->mContentList[1]);
  ASSERT_EQ(lines.size(), 1u);
  auto* label = lines[0]->GetComponent<toolkit::UILabel>();
  EXPECT_EQ(lines[0]->name(), "TextChild_0");
  EXPECT_EQ(label->text(), "hi");
  EXPECT_EQ(label->color(), engine::Color(1, 0, 0, 1));
  // The depth given to the widget in Hyper, which the text line takes over.
  EXPECT_EQ(label->depth(), 3);
}

TEST_F(HyperTextTest, ADescriptionThatCannotBeReadFailsWhole) {
  // In order: Size ahead of Type, an unknown type, a size without its second number, an object in
  // place of an array, a node without a type, and text that is no JSON.
  const char* bad[] = {
      R"({"a":[{"Size":"20|20","Type":1}]})",
      R"({"a":[{"Type":4}]})",
      R"({"a":[{"Type":1,"Size":"20"}]})",
      R"({"a":{"Type":1}})",
      R"({"a":[{"Text":"x"}]})",
      "not json",
  };
  for (const char* text : bad) {
    HyperText* hyper = Hyper();
    // Without this, the message from the previous case would satisfy the check for the next one.
    logs.clear();
    hyper->SetText(text);
    EXPECT_TRUE(Logged(logs, "json文件解析失败")) << text;
    EXPECT_FALSE(hyper->NeedBuild) << text;
    EXPECT_TRUE(hyper->mContentList.empty()) << text;
  }
  // Nothing described, nothing shown: the next frame empties the hyper text.
  HyperText* hyper = Hyper();
  engine::GameObject::Create("old")->transform()->SetParent(hyper->transform(), false);
  hyper->SetText("{}");
  player.Step(0.1);
  EXPECT_EQ(hyper->transform()->childCount(), 0);
}

TEST_F(HyperTextTest, PicturesWrapWhenTheyPassTheRightEdgeAndATallerOneCentresItsLine) {
  HyperText* hyper = Hyper();
  // 100 + 100 ends exactly at the right edge; 10 more starts the next line.
  hyper->SetText(R"({"a":[)" + Picture(100, 20) + "," + Picture(100, 40) + "," + Picture(10, 20) + "]}");
  Arrive(hyper);
  const auto& n = hyper->mContentList;
  // The first line is 40 high from the top edge at 50, so its centre is 30; alone, the 20-high
  // picture would have stood at 40.
  EXPECT_EQ(At(n[0]), engine::Vector3(-50, 30, 0)) << "moved down to the taller picture's centre";
  EXPECT_EQ(At(n[1]), engine::Vector3(50, 30, 0));
  // The new line's top is 50 - 40 = 10, so the centre is 10 - 10 = 0, and half the width from the
  // left edge gives -100 + 5 = -95.
  EXPECT_EQ(At(n[2]), engine::Vector3(-95, 0, 0));
}

TEST_F(HyperTextTest, LineBreaksMoveByTheirSizeOrByTheLineTheyEnd) {
  HyperText* sized = Hyper();
  sized->SetText(R"({"a":[)" + Picture(50, 20) + R"(,{"Type":3,"Size":"0|30"},)" + Picture(50, 20) + "]}");
  Arrive(sized);
  // The break's own 30 replaces the line's height of 20; it is not added to it.
  EXPECT_FLOAT_EQ(At(sized->mContentList[0]).y - At(sized->mContentList[2]).y, 30);

  HyperText* plain = Hyper();
  plain->SetText(R"({"a":[)" + Picture(50, 20) + R"(,{"Type":3},{"Type":3},)" + Picture(50, 20) + "]}");
  Arrive(plain);
  EXPECT_FLOAT_EQ(At(plain->mContentList[0]).y - At(plain->mContentList[3]).y, 20) << "the line's 20, then 0";
}

TEST_F(HyperTextTest, TextStartsWhereThePenStandsAndBreaksAtTheWidth) {
  HyperText* hyper = Hyper();
  // After a 60-pixel picture 140 pixels are left: 17 characters of 8, then the other three.
  hyper->SetText(R"({"a":[)" + Picture(60, 20) + R"(,{"Type":2,"Text":"abcdefghijklmnopqrst","Size":"16|0"}]})");
  Arrive(hyper);
  const std::vector<engine::GameObject*> lines = Lines(hyper->mContentList[1]);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->GetComponent<toolkit::UILabel>()->text(), "abcdefghijklmnopq");
  EXPECT_EQ(lines[1]->GetComponent<toolkit::UILabel>()->text(), "rst");
  // The pen stands at -100 + 60 = -40 and 17 characters take 136 pixels, half of them 68; an
  // eighteenth would need 144. The height is the centre of the 20-high line the picture set.
  EXPECT_EQ(lines[0]->transform()->localPosition(), engine::Vector3(-40 + 68, 40, 0));
  // Back at the left edge, 24 pixels wide and so centred 12 in. The line's top is 30, and half of
  // the 16-pixel text brings it to 22.
  EXPECT_EQ(lines[1]->transform()->localPosition(), engine::Vector3(-100 + 12, 50 - 20 - 8, 0));

  // Characters wider than the whole width stand alone, one a line, and the build ends.
  HyperText* narrow = Hyper(6, 100);
  // Not even one 8-pixel character fits into 6, so a break that took only what fits would never
  // get past the first.
  narrow->SetText(R"({"a":[{"Type":2,"Text":"ab","Size":"16|0"}]})");
  Arrive(narrow);
  const std::vector<engine::GameObject*> alone = Lines(narrow->mContentList[0]);
  ASSERT_EQ(alone.size(), 2u);
  EXPECT_EQ(alone[0]->GetComponent<toolkit::UILabel>()->text(), "a");
  EXPECT_EQ(alone[1]->GetComponent<toolkit::UILabel>()->text(), "b");
}

TEST_F(HyperTextTest, LinksCallTheScriptsFunctionsAndNeverTheHostsLibraries) {
  auto* lua = engine::GameObject::Create("lua")->AddComponent<LuaClient>();
  lua->luaState->DoString("calls = {} Notices = {} function Notices.Open(p) calls[#calls + 1] = p end");
  HyperText* hyper = Hyper(100, 100);
  hyper->SetText(
      R"({"a":[{"Type":2,"Text":"abcdefghijklmnopqrstuvwxyz0123","Size":"16|0","Link":"Notices.Open","Param":"mail 7"},)"
      R"({"Type":2,"Text":"x","Size":"16|0","Link":"os.execute","Param":"true"},)"
      R"({"Type":2,"Text":"y","Size":"16|0","Link":"_G.loadstring"},)"
      R"({"Type":2,"Text":"z","Size":"16|0","Link":"Notices.Open"}]})");
  // Refusal happens while the text is read, before anything is built or clicked.
  EXPECT_TRUE(Logged(errors, "\"os.execute\" refused"));
  EXPECT_TRUE(Logged(errors, "\"_G.loadstring\" refused"));
  Arrive(hyper);
  // The linked run (30 characters, 12 a line) takes three lines, each clickable.
  const auto& nodes = hyper->mContentList;
  std::vector<engine::GameObject*> targets = Lines(nodes[0]);
  ASSERT_EQ(targets.size(), 3u);
  // Indexes 0 to 2 are the lines of the long link, 3 and 4 the refused links and 5 the last one,
  // which has no Param.
  for (const auto& n : {nodes[1], nodes[2], nodes[3]}) targets.push_back(Lines(n)[0]);
  for (engine::GameObject* target : targets) {
    // A refused link still shows its text but gets no collider. The handler is called directly
    // below, so it must do nothing even without one.
    EXPECT_EQ(target->GetComponent<engine::BoxCollider>() != nullptr, target != targets[3] && target != targets[4]);
    toolkit::UIEventListener::Get(target)->onClick(target);
  }
  // The closing comma proves the fourth call: the link without Param passes an empty string, where
  // nil would have added no entry.
  EXPECT_EQ(lua->luaState->DoString("return table.concat(calls, ',')")[0].ToString(), "mail 7,mail 7,mail 7,");

  // Besides library members, this covers bare loading functions, the global table itself and paths
  // that reach a library through it.
  for (const char* name : {"os.exit", "io.open", "debug.getinfo", "package.loadlib", "jit.off", "load", "loadfile",
                           "require", "dofile", "_G._G.os.exit", "_G"})
    EXPECT_FALSE(HyperNode::IsCallableLink(name)) << name;
  // A library's table is not barred as such: string.format passes.
  for (const char* name : {"Notices.Open", "SampleNotice.OnLink", "string.format"})
    EXPECT_TRUE(HyperNode::IsCallableLink(name)) << name;
  engine::Object::DestroyImmediate(lua->gameObject());
}

}  // namespace
