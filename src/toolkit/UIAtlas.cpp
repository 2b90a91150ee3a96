/*
 * Holds the named sprite rectangles of one texture and answers lookups by name. The list travels
 * to and from templates as text records, which are parsed completely before they replace the
 * current list. After an edit, MarkAsChanged walks the engine's object store and tells the sprites
 * that use this atlas to rebuild.
 */
#include "toolkit/UIAtlas.h"

#include <sstream>

#include "engine/log/Log.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "toolkit/UISprite.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

engine::Texture* UIAtlas::texture() const {
  engine::Material* m = spriteMaterial.get();
  return m ? m->mainTexture() : nullptr;
}

// A linear search in which the first of any duplicate names wins. The pointer leads into
// spriteList, so it must not be kept across a change to that list.
const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& s : spriteList)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<std::string> UIAtlas::GetListOfSprites() const {
  std::vector<std::string> out;
  out.reserve(spriteList.size());
  for (const auto& s : spriteList) out.push_back(s.name);
  return out;
}

// An empty match is found in every name, so it returns the whole list.
std::vector<std::string> UIAtlas::GetListOfSprites(std::string_view match) const {
  std::vector<std::string> out;
  for (const auto& s : spriteList)
    if (s.name.find(match) != std::string::npos) out.push_back(s.name);
  return out;
}

// Only the name and rectangle are written; borders and padding are not part of a record. Fields
// are separated by spaces, so a name must contain no whitespace to be read back.
std::vector<std::string> UIAtlas::SpriteRecords() const {
  std::vector<std::string> out;
  out.reserve(spriteList.size());
  for (const auto& s : spriteList)
    out.push_back(s.name + " " + std::to_string(s.x) + " " + std::to_string(s.y) + " " + std::to_string(s.width) + " " +
                  std::to_string(s.height));
  return out;
}

void UIAtlas::SetSpriteRecords(const std::vector<std::string>& records) {
  std::vector<UISpriteData> sprites;
  sprites.reserve(records.size());
  for (const std::string& record : records) {
    std::istringstream in(record);
    UISpriteData s;
    std::string rest;
    // "coin 0 64 32 32" passes. "coin 0 64 32" fails for want of a height, and "coin 0 64 32 32 x"
    // fails because the extra read into rest succeeds.
    if (!(in >> s.name >> s.x >> s.y >> s.width >> s.height) || (in >> rest) || s.width < 0 || s.height < 0) {
      engine::LogError("UIAtlas '" + name() + "': the sprite record \"" + record +
                       "\" is not \"<name> <x> <y> <width> <height>\"; the sprite list is kept");
      return;
    }
    sprites.push_back(std::move(s));
  }
  // Reached only when all records parsed, so a bad record leaves the old list whole. Pointers
  // obtained from GetSprite before this are invalid afterwards.
  spriteList = std::move(sprites);
}

void UIAtlas::MarkAsChanged() {
  // Counted before the engine check, so the count rises even when no engine is running.
  ++changeCount_;
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  e->store.ForEach([this](engine::Object* o) {
    // Compares the atlas object itself, and passes over sprites already marked for destruction.
    if (auto* s = dynamic_cast<UISprite*>(o); s && !s->destroyMarked() && s->atlas.get() == this) s->MarkAsChanged();
  });
}

// The members templates, messages and scripts reach.
void ReflectUIAtlas() {
  using engine::Reflect;
  Reflect<UIAtlas>()
      .Field("spriteMaterial", &UIAtlas::spriteMaterial)
      .Field("pixelSize", &UIAtlas::pixelSize)
      .Prop("sprites", &UIAtlas::SpriteRecords, &UIAtlas::SetSpriteRecords,
            engine::MemberFlags::Serialized | engine::MemberFlags::LuaRead)
      .Prop("texture", &UIAtlas::texture)
      .Method("GetListOfSprites", [](UIAtlas& a) { return a.GetListOfSprites(); })
      .Method("MarkAsChanged", &UIAtlas::MarkAsChanged);
}

}  // namespace toolkit
