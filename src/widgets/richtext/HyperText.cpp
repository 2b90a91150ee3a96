/*
 * Reads a JSON description of pictures, text and line breaks and lays it out inside a widget.
 * SetText destroys the old nodes and fills mContentList with new ones; Update then waits until
 * each node reports IsEnd and runs BuildContent once. BuildContent works in coordinates centred on
 * the widget, moving a pen from left to right and wrapping at the widget's width. Clicks go from a
 * collider through its listener to the node, which calls the linked function.
 */
#include "widgets/richtext/HyperText.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/files/Json.h"
#include "engine/physics/Collider.h"
#include "engine/text/NumberParse.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UIWidget.h"

namespace {

// Means "failed to parse the json file". It is logged for every kind of failure; the text carried
// by the exception is not.
constexpr const char* kUnreadable = "json文件解析失败";

// Being a std::exception, it ends in the same catch as errors thrown by the JSON library.
struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A member's value as text: a number as its text form.
std::string AsText(const engine::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  // "Type": 1 and "Type": "1" thus read alike.
  return value.dump();
}

// "x|y".
engine::Vector2 ReadPair(const std::string& text) {
  // "24|0" gives x 24 and y 0; a lone "24" is an error and ends the whole read.
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos) throw Unreadable("a pair without '|'");
  float x = 0, y = 0;
  if (!engine::TryParseFloat(std::string_view(text).substr(0, bar), x) ||
      !engine::TryParseFloat(std::string_view(text).substr(bar + 1), y))
    throw Unreadable("a pair that is no numbers");
  return {x, y};
}

// A click area of the widget's size, whose clicks reach the node.
void MakeClickable(engine::GameObject* go, float w, float h, const std::shared_ptr<HyperNode>& node) {
  auto* box = go->GetComponent<engine::BoxCollider>();
  if (!box) box = go->AddComponent<engine::BoxCollider>();
  box->size = engine::Vector3(w, h, 0);
  // The listener holds the node weakly, so a click area does not keep a replaced node alive.
  std::weak_ptr<HyperNode> weak = node;
  toolkit::UIEventListener::Get(go)->onClick += toolkit::UIEventListener::GoEvent::Handler([weak](engine::GameObject* o) {
    if (std::shared_ptr<HyperNode> n = weak.lock()) n->OnEventClickNode(o);
  });
}

}  // namespace

void HyperText::InitWidget() {
  if (!mWidget) mWidget = GetComponent<toolkit::UIWidget>();
}

void HyperText::SetText(const std::string& json) {
  InitWidget();
  // Scene objects are destroyed explicitly before the list lets go of the nodes, as the nodes'
  // default destructor makes no such call.
  for (const std::shared_ptr<HyperNode>& node : mContentList) node->Destroy();
  mContentList.clear();
  if (ReadDescription(json)) NeedBuild = true;
}

bool HyperText::ReadDescription(const std::string& json) {
  std::shared_ptr<HyperNode> node;
  try {
    engine::JsonParse parsed = engine::ParseJson(json);
    if (!parsed.ok()) throw Unreadable(parsed.error);
    if (!parsed.value.is_object()) throw Unreadable("not an object");
    // Pictures go one above the widget's depth, while text parts are given the widget's own depth.
    const int depth = mWidget ? mWidget->depth() + 1 : 1;
    // Member names at this level are ignored: the nodes of all the arrays join one list, in the
    // order they are visited.
    for (const auto& [name, array] : parsed.value.items()) {
      (void)name;
      if (!array.is_array()) throw Unreadable("a member that is no array");
      for (const engine::Json& element : array) {
        if (!element.is_object()) throw Unreadable("a node that is no object");
        for (const auto& [key, value] : element.items()) {
          const std::string text = AsText(value);
          if (key == "Type") {
            int32_t type = 0;
            // A second "Type" starts the node again.
            if (node) node->Destroy();
            // An unknown number sets node to null, so the catch has nothing to destroy. Text that
            // is no number leaves the previous node, if there was one, and destroying it again
            // does nothing.
            if (!engine::TryParseInt32(text, type) || !(node = HyperNode::CreateNode(type)))
              throw Unreadable("an unknown type");
            continue;
          }
          // "Type" has to be met first, as it creates the node the other keys write to.
          if (!node) throw Unreadable("a member before \"Type\"");
          // Size depends on the type: a picture's width and height, a text's font size in x, a
          // break's line height in y. Keys not named in this chain are ignored.
          if (key == "Size") node->m_nSize = ReadPair(text);
          else if (key == "Offset") node->m_nOffset = ReadPair(text);
          else if (key == "Atlas") node->SetAtlasName(text);
          else if (key == "Sprite") node->SetSpriteName(text);
          else if (key == "Text") node->SetText(text);
          else if (key == "Color") node->SetColor(text);
          else if (key == "Link") node->SetLinkMethod(text);
          else if (key == "Param") node->SetLinkParam(text);
        }
        if (!node) throw Unreadable("a node without \"Type\"");
        node->SetDepth(depth);
        mContentList.push_back(std::move(node));
        // The list owns the node now. With node null, a later failure cannot destroy it and the
        // next element needs a "Type" of its own.
        node = nullptr;
      }
    }
    return true;
  } catch (const std::exception&) {
    // The nodes read so far stay; the one under way goes.
    if (node) node->Destroy();
    engine::Debug::Log(kUnreadable);
    return false;
  }
}

void HyperText::OnDestroy() {
  for (const std::shared_ptr<HyperNode>& node : mContentList) node->Destroy();
  mContentList.clear();
}

void HyperText::Update() {
  if (!NeedBuild) return;
  // Layout needs real sizes, so one node still waiting for its asset holds back the whole build
  // until a later frame.
  for (const std::shared_ptr<HyperNode>& node : mContentList)
    if (!node->IsEnd) return;
  NeedBuild = false;
  BuildContent();
}

void HyperText::BuildContent() {
  // New nodes' objects are parented further down, so the clearing of old children does not touch
  // those awaiting their first layout.
  engine::Transform* self = transform();
  while (self->childCount() > 0) engine::Object::DestroyImmediate(self->GetChild(self->childCount() - 1)->gameObject());
  if (!mWidget) return;
  const int W = mWidget->width();
  const int H = mWidget->height();
  // The pen is the left edge of the next item and top the upper edge of the current line. A widget
  // of 400 by 100 starts at -200 and 50.
  int pen = -W / 2;
  int top = H / 2;
  int lineHeight = 0;
  std::vector<engine::Transform*> line;
  // Moves down by the height the finished line reached, so lineHeight has to be final before this
  // is called.
  auto newLine = [&] {
    line.clear();
    top -= lineHeight;
    lineHeight = 0;
    pen = -mWidget->width() / 2;
  };
  for (const std::shared_ptr<HyperNode>& node : mContentList) {
    if (node->m_nType == HyperNode::kImage) {
      auto* image = static_cast<ImageNode*>(node.get());
      engine::GameObject* go = image->m_pGameObj.get();
      toolkit::UISprite* sprite = image->m_pSprite.get();
      if (!go || !sprite) continue;
      go->transform()->SetParent(self, false);
      node->Init();
      // "0|0", also the default, means the sprite's natural size. If either number is set, both
      // are used.
      if (node->m_nSize.x == 0 && node->m_nSize.y == 0) {
        sprite->MakePixelPerfect();
      } else {
        sprite->set_width(static_cast<int>(node->m_nSize.x));
        sprite->set_height(static_cast<int>(node->m_nSize.y));
      }
      const engine::Vector2 size = sprite->localSize();
      if (node->m_sLinkMethod) MakeClickable(go, size.x, size.y, node);
      // With a width of 400, a 64 wide picture at pen 150 would end at 214, past 200, and starts a
      // new line. A picture wider than the widget is placed there all the same. The test comes
      // before the height is worked out because newLine resets lineHeight.
      if (static_cast<float>(pen) + size.x > static_cast<float>(mWidget->width() / 2)) newLine();
      const int h = static_cast<int>(size.y);
      const int height = std::max(lineHeight, h);
      go->transform()->set_localPosition(engine::Vector3(static_cast<float>(pen) + 0.5f * size.x,
                                                         static_cast<float>(top - height / 2), 0));
      // A taller picture centres the line's earlier items again.
      if (h > lineHeight)
        for (engine::Transform* t : line) {
          engine::Vector3 p = t->localPosition();
          p.y = static_cast<float>(top - height / 2);
          t->set_localPosition(p);
        }
      pen += static_cast<int>(size.x);
      lineHeight = height;
      line.push_back(go->transform());
    } else if (node->m_nType == HyperNode::kText) {
      auto* text = static_cast<TextNode*>(node.get());
      engine::GameObject* go = text->m_pGameObj.get();
      if (!go || !text->m_pLabel) continue;
      go->transform()->SetParent(self, false);
      node->Init();
      // The first part starts where the line's pen stands.
      text->FormatText(W, pen + W / 2);
      for (std::size_t i = 0; i < text->mTextList.size(); ++i) {
        const TextNode::TextPart& part = text->mTextList[i];
        lineHeight = std::max(lineHeight, part.nHeight);
        engine::GameObject* child = nullptr;
        // An empty part gets no child but still counts below, where it starts the new line.
        if (!part.sText.empty()) {
          child = engine::GameObject::Create("TextChild_" + std::to_string(i));
          child->transform()->SetParent(go->transform(), false);
          // Init put the parent at the origin, so the pen's coordinates hold for the child too.
          child->transform()->set_localPosition(engine::Vector3(static_cast<float>(pen + part.nWidth / 2),
                                                                static_cast<float>(top - lineHeight / 2), 0));
          auto* label = child->AddComponent<toolkit::UILabel>();
          label->set_trueTypeFont(text->m_pLabel->trueTypeFont());
          label->set_fontSize(text->m_pLabel->fontSize());
          label->set_overflowMethod(toolkit::UILabel::Overflow::ResizeFreely);
          label->SetRawText(part.sText);
          label->set_color(node->m_Color);
          label->set_depth(mWidget->depth());
          (void)label->processedText();
          // Each part has its own click area, so a link broken over several lines answers on all
          // of them.
          if (node->m_sLinkMethod)
            MakeClickable(child, static_cast<float>(label->width()), static_cast<float>(label->height()), node);
        }
        if (i + 1 == text->mTextList.size()) {
          // The last part leaves its line open, and the next node carries on right behind it.
          pen += part.nWidth;
          if (child) line.push_back(child->transform());
        } else {
          newLine();
        }
      }
      // This label served for measuring; the children show the text.
      text->m_pLabel->set_enabled(false);
    } else {
      // A Size other than "0|0" replaces the line's height, even by a smaller one. On an empty
      // line a break without Size moves nothing down, while "0|30" leaves a gap of 30.
      if (node->m_nSize.x != 0 || node->m_nSize.y != 0) lineHeight = static_cast<int>(node->m_nSize.y);
      newLine();
    }
  }
}

void ReflectHyperText() {
  engine::Reflect<HyperText>().Method("SetText", &HyperText::SetText);
}
