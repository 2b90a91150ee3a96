/*
 * Makes the picture, text and line-break nodes of a hyper text, requests their assets and runs
 * their links. CreateNode constructs a node and then calls OnMade, which creates the scene object
 * where the type has one. IsEnd tells the owner that a node can be laid out: a break sets it at
 * once, the others when their load callback succeeds. Those callbacks hold the node weakly and do
 * nothing once it has been released. Before layout, a text node is cut into line-sized parts by
 * FormatText.
 */
#include "widgets/richtext/HyperNode.h"

#include <array>
#include <string_view>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/font/Font.h"
#include "resource/ResourceManager.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "ui/LanguageConfig.h"
#include "ui/UITools.h"
#include "widgets/richtext/RichText.h"

namespace {

constexpr const char* kTextFont = "GUIResource/UIFont/simhei.ttf";

}  // namespace

std::shared_ptr<HyperNode> HyperNode::CreateNode(int type) {
  std::shared_ptr<HyperNode> node;
  switch (type) {
    case kImage: node = std::make_shared<ImageNode>(); break;
    case kText: node = std::make_shared<TextNode>(); break;
    case kBreak: node = std::make_shared<BRNode>(); break;
    default: return nullptr;
  }
  node->m_nType = type;
  // OnMade runs here and not in a constructor because weak_from_this, which TextNode uses in it,
  // works only once a shared_ptr owns the node.
  node->OnMade();
  return node;
}

void HyperNode::Init() {
  // A break has no object, so there is nothing to reset.
  if (!m_pGameObj) return;
  engine::Transform* t = m_pGameObj->transform();
  t->set_localPosition(engine::Vector3(0, 0, 0));
  t->set_localScale(engine::Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion(0, 0, 0, 1));
}

void HyperNode::Destroy() {
  if (m_pGameObj) engine::Object::DestroyImmediate(m_pGameObj.get());
  // Clearing the reference makes a second Destroy harmless; the JSON reader can call it twice on
  // one node.
  m_pGameObj = nullptr;
}

bool HyperNode::IsCallableLink(const std::string& name) {
  std::string_view rest(name);
  // "_G.os.execute" reaches what "os.execute" does.
  while (rest.starts_with("_G.")) rest.remove_prefix(3);
  // The part before the first dot decides, or the whole name where there is no dot.
  // "_G._G.os.execute" is cut to "os.execute" and refused for "os", while "Shop.Open" passes.
  const std::string_view head = rest.substr(0, rest.find('.'));
  static constexpr std::array<std::string_view, 7> kRefused = {"os", "io", "debug", "package", "jit", "require",
                                                                "dofile"};
  for (std::string_view refused : kRefused)
    if (head == refused) return false;
  // The prefix test also refuses a script table whose name merely begins with "load", such as
  // "loading.Show".
  return !head.starts_with("load") && head != "_G" && !head.empty();
}

void HyperNode::SetLinkMethod(const std::string& name) {
  if (!IsCallableLink(name)) {
    LogManager::LogError("HyperText: link \"" + name + "\" refused: links name the scripts' own functions only");
    // A refused name also removes a link stored earlier, so the layout gives the node no click
    // area.
    m_sLinkMethod.reset();
    return;
  }
  m_sLinkMethod = name;
}

void HyperNode::OnEventClickNode(engine::GameObject* object) {
  (void)object;
  // The name is checked again because the field is public and can be set without SetLinkMethod.
  if (!m_sLinkMethod || !IsCallableLink(*m_sLinkMethod)) return;
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  (void)lua->CallFunction(*m_sLinkMethod, m_sLinkParam);
}

// ---- ImageNode -------------------------------------------------------------------------------

void ImageNode::OnMade() {
  m_pGameObj = engine::GameObject::Create("ImageObj");
  m_pSprite = m_pGameObj->AddComponent<toolkit::UISprite>();
}

void ImageNode::SetAtlasName(const std::string& name) {
  // Repeating the current name starts no second request.
  if (name == m_sAtlas) return;
  m_sAtlas = name;
  std::weak_ptr<HyperNode> self = weak_from_this();
  richtext::LoadAtlas("GUIResource/UIAtlas/" + name + ".prefab", false, m_pSprite, [self] {
    if (std::shared_ptr<HyperNode> node = self.lock()) node->IsEnd = true;
  });
}

void ImageNode::SetSpriteName(const std::string& name) {
  if (name == m_sSprite) return;
  m_sSprite = name;
  if (m_pSprite) m_pSprite->set_spriteName(name);
}

void ImageNode::SetDepth(int depth) {
  if (m_pSprite) m_pSprite->set_depth(depth);
}

// ---- TextNode --------------------------------------------------------------------------------

void TextNode::OnMade() {
  m_pGameObj = engine::GameObject::Create("TextObj");
  m_pLabel = m_pGameObj->AddComponent<toolkit::UILabel>();
  // Measures one character at a time at its own size.
  m_pLabel->set_overflowMethod(toolkit::UILabel::Overflow::ResizeFreely);
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return;
  std::weak_ptr<HyperNode> self = weak_from_this();
  resources->Load(kTextFont, true, engine::Variant(), AsyncLoadCallBack([self](engine::Variant, engine::Object* asset) {
                    auto node = std::static_pointer_cast<TextNode>(self.lock());
                    auto* font = dynamic_cast<engine::Font*>(asset);
                    if (!node || !font || !node->m_pLabel) return;
                    // The font must be on the label before the node counts as ready, because
                    // FormatText measures with it.
                    node->m_pLabel->set_trueTypeFont(font);
                    node->IsEnd = true;
                  }));
}

void TextNode::SetText(const std::string& value) {
  if (value == m_sText) return;
  m_sText = LanguageConfig::FindText(value).value_or(value);
}

void TextNode::SetColor(const std::string& color) { m_Color = UITools::ParseColor(color); }

// Adds up character widths and cuts before the character that would pass vWidth. With vWidth 100,
// vStart 70 and "abc" at 20 each, "a" ends at 90 and "b" would end at 110, so the parts are "a"
// (20) and "bc" (40). Every part but the last ends its line; empty text gives no parts.
void TextNode::FormatText(int vWidth, int vStart) {
  mTextList.clear();
  toolkit::UILabel* label = m_pLabel.get();
  if (!label) return;
  // For a text node the x of Size is the font size.
  label->set_fontSize(static_cast<int>(m_nSize.x));
  // Cutting by characters rather than bytes keeps multi-byte UTF-8 sequences whole.
  const std::u32string chars = richtext::ToChars(m_sText);
  const std::size_t n = chars.size();
  int sum = 0, tallest = 0;
  std::size_t start = 0, i = 0;
  auto part = [&](std::size_t from, std::size_t to, int width) {
    mTextList.emplace_back(richtext::ToUtf8(std::u32string_view(chars).substr(from, to - from)), width, tallest);
  };
  while (i < n) {
    label->SetRawText(richtext::ToUtf8(std::u32string_view(chars).substr(i, 1)));
    const engine::Vector2 size = label->printedSize();
    const int pw = static_cast<int>(size.x);
    sum += pw;
    tallest = std::max(tallest, static_cast<int>(size.y));
    if (sum + vStart > vWidth) {
      if (i == start && vStart == 0) {
        // Wider than a whole line: it can only stand alone.
        part(start, i + 1, sum);
        start = ++i;
      } else {
        // If not even the first character fits behind vStart, this part is empty with width 0 and
        // just tells the caller to begin a new line. Setting vStart to 0 afterwards guarantees
        // progress: on the next pass the character fits or is put out alone.
        part(start, i, sum - pw);
        start = i;  // measured again as the first of the next line
      }
      vStart = 0;
      sum = 0;
      tallest = 0;
      continue;
    }
    if (i == n - 1) part(start, n, sum);
    ++i;
  }
  label->SetRawText("");
}
