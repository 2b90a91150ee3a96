#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {
class GameObject;
}
namespace toolkit {
class UILabel;
class UISprite;
}  // namespace toolkit

// One node of a hyper text's description: a picture, a run of text or a line break, with an
// optional link to a Lua function. Nodes are shared so that asset arrivals and clicks that come
// after a node was replaced find it gone.
class HyperNode : public std::enable_shared_from_this<HyperNode> {
 public:
  static constexpr int kImage = 1, kText = 2, kBreak = 3;

  virtual ~HyperNode() = default;

  engine::Ref<engine::GameObject> m_pGameObj;
  int m_nType = 0;
  engine::Vector2 m_nSize{0, 0};
  engine::Vector2 m_nOffset{0, 0};
  std::optional<std::string> m_sLinkMethod;
  std::string m_sLinkParam;
  engine::Color m_Color = engine::Color::white();
  bool IsEnd = false;

  virtual void SetAtlasName(const std::string& name) { (void)name; }
  virtual void SetSpriteName(const std::string& name) { (void)name; }
  virtual void SetText(const std::string& text) { (void)text; }
  virtual void SetDepth(int depth) { (void)depth; }
  virtual void SetColor(const std::string& color) { (void)color; }

  // A node of that type, or null for another type.
  static std::shared_ptr<HyperNode> CreateNode(int type);
  void Init();
  void Destroy();
  // A click on the node's picture or text: calls the linked function with the parameter.
  void OnEventClickNode(engine::GameObject* object);
  // Stores the link unless the name reaches the host's own libraries, which is refused and
  // logged: data names only the scripts' functions.
  void SetLinkMethod(const std::string& name);
  void SetLinkParam(const std::string& param) { m_sLinkParam = param; }

  // Whether a linked name may be called: not one that reaches the standard libraries that open
  // files, run commands, load code or reach the host ("os", "io", "debug", "package", "jit",
  // "load*", "require", "dofile"), also through "_G".
  static bool IsCallableLink(const std::string& name);

 protected:
  virtual void OnMade() {}
};

class ImageNode : public HyperNode {
 public:
  engine::Ref<toolkit::UISprite> m_pSprite;
  std::string m_sAtlas;
  std::string m_sSprite;

  // Requests "GUIResource/UIAtlas/<name>.prefab"; the node is ready once its atlas arrives.
  void SetAtlasName(const std::string& name) override;
  void SetSpriteName(const std::string& name) override;
  void SetDepth(int depth) override;

 protected:
  void OnMade() override;
};

class TextNode : public HyperNode {
 public:
  struct TextPart {
    TextPart(std::string text, int width, int height) : sText(std::move(text)), nHeight(height), nWidth(width) {}
    std::string sText;
    int nHeight = 0;
    int nWidth = 0;
  };

  std::string m_sText;
  engine::Ref<toolkit::UILabel> m_pLabel;
  std::vector<TextPart> mTextList;

  // A language key shows its row's text; any other value shows as it is.
  void SetText(const std::string& value) override;
  void SetColor(const std::string& color) override;
  // Breaks the text into parts that fit lines `vWidth` wide, the first line already holding
  // `vStart` pixels. A character wider than a whole line stands alone on its line.
  void FormatText(int vWidth, int vStart);

 protected:
  void OnMade() override;
};

class BRNode : public HyperNode {
 protected:
  void OnMade() override { IsEnd = true; }
};
