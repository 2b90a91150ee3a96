#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "widgets/richtext/HyperNode.h"

namespace toolkit {
class UIWidget;
}

// Rich content the scripts describe in JSON: pictures from atlases, coloured runs of text and
// line breaks, flowed from the top-left corner of the object's widget and wrapped at its width;
// pictures and runs may link to a Lua function. The description is read at once and built in
// the first frame in which every node's atlas or font has arrived.
class HyperText : public engine::Behaviour {
  MM_OBJECT(HyperText, engine::Behaviour)
 public:
  std::vector<std::shared_ptr<HyperNode>> mContentList;
  engine::Ref<toolkit::UIWidget> mWidget;
  bool NeedBuild = false;

  // Replaces the description: an object whose members are arrays of node objects, each with
  // "Type" first. A description that cannot be read logs "json文件解析失败" and stops.
  void SetText(const std::string& json);
  void InitWidget();
  void BuildContent();

  void Awake() override { InitWidget(); }
  void Update() override;
  // Nodes not built yet have objects of their own outside the hyper text: they go with it.
  void OnDestroy() override;

 private:
  bool ReadDescription(const std::string& json);
};

void ReflectHyperText();
