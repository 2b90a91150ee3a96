/*
 * Runs a picture jigsaw whose state is the parenting of its tiles: a tile is in place when its
 * name ends with the name of the slot it hangs under. Init finds the tiles, cuts the picture over
 * them and connects clicks and drags. Update scrambles by calling MoveToOther while the time runs;
 * clicks use the same swap, whereas DragItem exchanges the parents itself. Clicks and drags both
 * end in CheckSucceed. Only one slide runs at a time, guarded by onceEnd.
 */
#include "gameplay/JigsawTools.h"

#include "core/LogManager.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Collider.h"
#include "engine/render/Texture.h"
#include "engine/sys/Random.h"
#include "engine/text/NumberParse.h"
#include "gameplay/GameplayModule.h"
#include "gameplay/ScriptCalls.h"
#include "toolkit/Tweens.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UITexture.h"
#include "toolkit/UIWidget.h"
#include "ui/UITools.h"

using engine::GameObject;
using engine::Vector3;

namespace {

constexpr const char* kWho = "JigsawTools";

toolkit::UIWidget* WidgetOf(GameObject* go) { return go ? go->GetComponent<toolkit::UIWidget>() : nullptr; }

void SetScale(GameObject* go, float s) {
  if (go) go->transform()->set_localScale(Vector3(s, s, s));
}

void ToSlotOrigin(GameObject* go) {
  if (go) go->transform()->set_localPosition(Vector3(0, 0, 0));
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Shows the UI effect under the tile, bound to its widget's draw order.
void AttachEffect(GameObject* effect, GameObject* tile) {
  if (effect && tile) UITools::addUIEffect(effect, tile->transform(), WidgetOf(tile));
}

void Show(GameObject* effect, bool on) {
  if (effect) effect->SetActive(on);
}

}  // namespace

// Trailing underscores are skipped first. For "jigsaw_7_" end drops from 9 to 8, the underscore is
// found at 6 and the text between them is "7". A name without any underscore gives -1.
int32_t JigsawTools::TileNumber(const std::string& name) {
  // The last part that is not empty.
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] == '_') --end;
  const std::size_t cut = name.rfind('_', end == 0 ? 0 : end - 1);
  if (cut == std::string::npos) return -1;
  int32_t n = -1;
  if (!engine::TryParseInt32(std::string_view(name).substr(cut + 1, end - cut - 1), n) || n < 0) return -1;
  return n;
}

// Null also for a valid number whose tile Init did not find, so callers must test the result even
// after a range check.
GameObject* JigsawTools::Tile(int32_t number) const {
  return number >= 0 && number < TileCount() ? grids[static_cast<std::size_t>(number)].get() : nullptr;
}

// DragItem reaches the jigsaw through instance. The two sizes are the share of the picture one
// tile covers, 1/3 for three columns; Init uses them as they were worked out here. A count of zero
// gives 0 instead of a division by zero.
void JigsawTools::Awake() {
  instance = engine::Ref<JigsawTools>(this);
  wightSize = wight != 0 ? 1.0f / static_cast<float>(wight) : 0;
  heightSize = height != 0 ? 1.0f / static_cast<float>(height) : 0;
}

void JigsawTools::OnDestroy() {
  grids.clear();
  // Cleared only when it still points here, so a jigsaw created later that has taken the place
  // keeps it.
  if (instance.value().get() == this) instance = nullptr;
}

// The order matters: the tiles are collected first, because the picture, the colliders and the
// handlers are all applied through grids.
void JigsawTools::Init() {
  const int32_t count = wight > 0 && height > 0 ? wight * height : 0;
  grids.assign(static_cast<std::size_t>(count), nullptr);
  if (parent.get() && mainTex.get()) {
    std::vector<engine::Transform*> nodes{parent.get()};
    // A breadth-first walk that appends to the list it reads, hence the index: a push_back may
    // move the storage and would break iterators.
    for (std::size_t at = 0; at < nodes.size(); ++at) {
      engine::Transform* node = nodes[at];
      // Children are queued only below this line, so an inactive node leaves out its whole
      // subtree.
      if (!node->gameObject()->activeInHierarchy()) continue;
      for (int c = 0; c < node->childCount(); ++c) nodes.push_back(node->GetChild(c));
      const std::string& name = node->gameObject()->name();
      if (name.compare(0, jigsawName.size(), jigsawName) != 0) continue;
      const int32_t n = TileNumber(name);
      if (n < 0 || n >= count) {
        LogManager::LogWarning("JigsawTools.Init: tile '" + name + "' names no tile of the " + std::to_string(wight) +
                               " x " + std::to_string(height) + " jigsaw; left out");
        continue;
      }
      // If two tiles carry the same number, the one met later in the walk takes the place.
      grids[static_cast<std::size_t>(n)] = node->gameObject();
      SetWidgeDepth(node->gameObject(), depth);
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    GameObject* tile = Tile(i);
    auto* texture = tile ? tile->GetComponent<toolkit::UITexture>() : nullptr;
    if (!texture) continue;
    texture->set_mainTexture(mainTex.get());
    // The remainder is the column and the quotient the row: in a 3 x 3 jigsaw tile 5 has column 2
    // and row 1, so its part starts at (2/3, 1/3). The loop does not run when wight is 0, as count
    // is 0 then.
    texture->set_uvRect(engine::Rect(static_cast<float>(i % wight) * wightSize, static_cast<float>(i / wight) * heightSize,
                                     wightSize, heightSize));
  }
  // SetCollider returns early when the flag already has the wanted state. Forcing it to true makes
  // the next call really reach the tiles just collected.
  colliderEnble = true;
  SetCollider(false);

  // The handlers hold a Ref, not a bare pointer, because a tile can outlive this component; a
  // click then does nothing.
  const engine::Ref<JigsawTools> self(this);
  for (const auto& ref : grids) {
    GameObject* tile = ref.get();
    if (!tile) continue;
    toolkit::UIEventListener::Get(tile)->onClick += toolkit::UIEventListener::GoEvent::Handler([self](GameObject* go) {
      if (JigsawTools* j = self.get()) j->ClickJigsaw(go);
    });
    auto* drag = tile->GetComponent<DragItem>();
    if (!drag) drag = tile->AddComponent<DragItem>();
    // The prefix by which the release recognises that it was dropped on another tile.
    if (drag) drag->dragItemName = jigsawName;
  }
  engine::Transform* picture = transform()->Find("mainTexture");
  if (!picture) return;
  if (auto* scale = picture->gameObject()->GetComponent<toolkit::TweenScale>()) {
    const engine::Ref<JigsawTools> owner(this);
    // The collider of "BGAlpha" is switched on only when the picture's scale tween has ended. The
    // child is looked up at that moment, so it may be absent during Init.
    scale->onFinished.Add(toolkit::UICallbackList::Callback([owner] {
      JigsawTools* j = owner.get();
      engine::Transform* bg = j ? j->transform()->Find("BGAlpha") : nullptr;
      if (auto* box = bg ? bg->gameObject()->GetComponent<engine::BoxCollider>() : nullptr) box->set_enabled(true);
    }));
  }
  if (auto* alpha = picture->gameObject()->GetComponent<toolkit::TweenAlpha>())
    alpha->onFinished.Add(toolkit::UICallbackList::Callback([] { gameplay::CallScripts(kWho, "UIRandomJigsawPanel.JigsawEnd"); }));
}

void JigsawTools::SetWidgeDepth(GameObject* obj, int32_t number) {
  if (toolkit::UIWidget* w = WidgetOf(obj)) w->set_depth(number);
}

// The remembered state lets Update call this each frame without touching the tiles again. While
// there are no tiles the flag stays as it is, so the first call after they exist still takes
// effect.
void JigsawTools::SetCollider(bool state) {
  if (colliderEnble == state || grids.empty()) return;
  colliderEnble = state;
  for (const auto& ref : grids)
    if (auto* collider = ref.get() ? ref->GetComponent<engine::Collider>() : nullptr) collider->set_enabled(state);
}

// Starts the scramble as well as setting its length. With zero or less, the next Update makes no
// swaps and goes straight to switching the colliders on.
void JigsawTools::set_SetMoveTime(float seconds) {
  mstarted = true;
  startTime = seconds;
}

void JigsawTools::Update() {
#ifndef NDEBUG
  // A developer's key: one swap and the scramble.
  if (engine::Input::GetKeyDown(engine::KeyCode::A)) {
    MoveToOther(3, 1);
    mstarted = true;
  }
#endif
  if (!mstarted) return;
  if (startTime > 0) {
    // The player's clicks and drags must not mix with the random swaps.
    SetCollider(false);
    const int32_t count = TileCount();
    // A swap starts only after the last slide has ended, so 3 seconds with slides of 0.15 give
    // about 20 swaps at most. At least two tiles are required, or the loop that redraws an equal
    // number would never end.
    if (onceEnd && count >= 2) {
      const int32_t from = engine::Random::Range(0, count);
      int32_t to = engine::Random::Range(0, count);
      while (to == from) to = engine::Random::Range(0, count);
      MoveToOther(from, to);
    }
  } else {
    SetCollider(true);
  }
  startTime -= engine::Time::deltaTime();
}

// The parents are exchanged at once and only the picture lags behind: the first tile slides to its
// new slot's origin, and the second is put at its own in FinishSlide. A check made right after
// this call therefore already sees the final slots.
void JigsawTools::MoveToOther(int32_t from, int32_t to) {
  if (!onceEnd || grids.empty()) return;
  GameObject* a = Tile(from);
  GameObject* b = Tile(to);
  if (!a || !b || a == b) {
    LogManager::LogWarning("JigsawTools.MoveToOther: no tiles " + std::to_string(from) + " and " + std::to_string(to) +
                           " to swap");
    return;
  }
  // Blocks further swaps until FinishSlide sets it again, so each path from here on must reach
  // FinishSlide.
  onceEnd = false;
  AttachEffect(tailEffect.get(), a);
  Show(tailEffect.get(), true);
  if (GameObject* s = shortEffect.get()) {
    s->transform()->SetParent(a->transform(), true);
    s->SetActive(false);
  }
  // Both slots are read before either tile moves; read later, the second would already be the
  // changed parent.
  engine::Transform* slotA = a->transform()->parent();
  engine::Transform* slotB = b->transform()->parent();
  a->transform()->SetParent(slotB, true);
  b->transform()->SetParent(slotA, true);
  SetWidgeDepth(a, kMovingDepth);
  toolkit::TweenPosition* slide = toolkit::TweenPosition::Begin(a, detileTweenTime, Vector3(0, 0, 0));
  const engine::Ref<JigsawTools> self(this);
  const engine::Ref<GameObject> ra(a), rb(b);
  // Without a tween no callback would come and onceEnd would stay false, so the swap is finished
  // on the spot.
  if (!slide) {
    FinishSlide(ra, rb);
    return;
  }
  // Set replaces the callbacks where Add would append, so a tween used again does not finish an
  // earlier pair too.
  slide->onFinished.Set(toolkit::UICallbackList::Callback([self, ra, rb] {
    if (JigsawTools* j = self.get()) j->FinishSlide(ra, rb);
  }));
}

// Either tile may be gone by the time the slide ends. The helpers accept null, so onceEnd is still
// set and the next swap can start. The scale is reset because a clicked tile was enlarged when it
// was selected.
void JigsawTools::FinishSlide(engine::Ref<GameObject> from, engine::Ref<GameObject> to) {
  SetWidgeDepth(from.get(), depth);
  SetScale(from.get(), 1);
  ToSlotOrigin(to.get());
  Show(tailEffect.get(), false);
  AttachEffect(shortEffect.get(), from.get());
  Show(shortEffect.get(), true);
  onceEnd = true;
}

// lastClickJigsaw holds the selected tile, or -1 for none. Clicking 4 selects it and clicking 4
// again drops the selection; clicking 4 and then 7 swaps the two and clears it.
void JigsawTools::ClickJigsaw(GameObject* tile) {
  if (!tile) return;
  AttachEffect(tailEffect.get(), tile);
  const int32_t n = TileNumber(tile->name());
  if (n < 0 || n >= TileCount()) return;
  if (lastClickJigsaw < 0) {
    lastClickJigsaw = n;
    Show(tailEffect.get(), true);
    SetScale(Tile(n), kSelectedScale);
  } else if (lastClickJigsaw == n) {
    Show(tailEffect.get(), false);
    SetScale(Tile(n), 1);
    lastClickJigsaw = -1;
  } else {
    Show(tailEffect.get(), true);
    SetScale(Tile(lastClickJigsaw), kSelectedScale);
    MoveToOther(lastClickJigsaw, n);
    lastClickJigsaw = -1;
    // Need not wait for the slide, as MoveToOther has already exchanged the parents.
    CheckSucceed();
  }
}

bool JigsawTools::CheckSucceed() {
  // Numbers without a tile are skipped. The first misplaced tile ends the check, so JigsawEnd
  // hears one result per call.
  for (const auto& ref : grids) {
    GameObject* tile = ref.get();
    if (!tile) continue;
    engine::Transform* slot = tile->transform()->parent();
    if (!slot || !EndsWith(tile->name(), slot->gameObject()->name())) {
      if (JigsawEnd) JigsawEnd(false);
      return false;
    }
  }
  SetCollider(false);
  if (JigsawEnd) JigsawEnd(true);
  gameplay::CallScripts(kWho, "EventListener.FireEvent", std::string("RandomJigsawSucceed"), true);
  return true;
}

// ---- the tile's drag ---------------------------------------------------------------------------

void DragItem::Start() {
  // The depth is remembered so that the release can undo the raised one set during a drag.
  widget = gameObject()->GetComponent<toolkit::UIWidget>();
  depth = widget.get() ? widget->depth() : 0;
}

void DragItem::OnDragDropStart() {
  // Must be read before the base class call at the end, which lifts the tile out of its slot; the
  // release needs this slot both for a swap and for going back.
  parentTrans = transform()->parent();
  JigsawTools* j = JigsawTools::instance.value().get();
  if (j && j->tailEffect.get()) {
    AttachEffect(j->tailEffect.get(), gameObject());
    j->tailEffect->SetActive(true);
  }
  if (j && j->shortEffect.get()) {
    j->shortEffect->transform()->SetParent(transform(), true);
    j->shortEffect->SetActive(false);
  }
  if (widget.get()) widget->set_depth(JigsawTools::kMovingDepth);
  SetScale(gameObject(), JigsawTools::kSelectedScale);
  toolkit::UIDragDropItem::OnDragDropStart();
}

// Does not call the base class's release, so parent, depth, position, scale and collider are all
// restored here.
void DragItem::OnDragDropRelease(GameObject* surface) {
  JigsawTools* j = JigsawTools::instance.value().get();
  if (!j) return;
  engine::Transform* home = parentTrans.get();
  const bool onTile = surface && surface != gameObject() &&
                      surface->name().compare(0, dragItemName.size(), dragItemName) == 0;
  if (onTile && home) {
    // Read before the other tile is moved into this tile's old slot; afterwards its parent would
    // be that slot.
    engine::Transform* theirSlot = surface->transform()->parent();
    surface->transform()->SetParent(home, true);
    ToSlotOrigin(surface);
    transform()->SetParent(theirSlot, true);
    AttachEffect(j->shortEffect.get(), gameObject());
    Show(j->shortEffect.get(), true);
  } else if (home && transform()->parent() != home) {
    // Lifted under the drag root: back into the slot it left.
    transform()->SetParent(home, true);
  }
  Show(j->tailEffect.get(), false);
  if (widget.get()) widget->set_depth(depth);
  // By now the tile hangs under its final slot, swapped or returned, so the local origin is right
  // for both cases.
  ToSlotOrigin(gameObject());
  SetScale(gameObject(), 1);
  if (auto* collider = gameObject()->GetComponent<engine::Collider>()) collider->set_enabled(true);
  // Comes last because the check reads the parents set above.
  j->CheckSucceed();
}

void ReflectJigsawTools() {
  using engine::Reflect;
  using T = JigsawTools;
  // The instance is kept per engine, so scripts reach it through a getter and a setter that wrap
  // the Ref. SetMoveTime is exposed for writing only: assigning it starts the scramble.
  Reflect<T>()
      .StaticProp("instance", [] { return T::instance.value().get(); },
                  [](T* j) { T::instance = engine::Ref<T>(j); })
      .Field("parent", &T::parent)
      .Field("grids", &T::grids)
      .Field("mainTex", &T::mainTex)
      .Field("wight", &T::wight)
      .Field("height", &T::height)
      .Field("detileTweenTime", &T::detileTweenTime)
      .Field("startTime", &T::startTime)
      .Field("mstarted", &T::mstarted)
      .Field("depth", &T::depth)
      .Field("JigsawEnd", &T::JigsawEnd, engine::LuaRead | engine::LuaWrite)
      .Field("jigsawName", &T::jigsawName)
      .Field("tailEffect", &T::tailEffect)
      .Field("shortEffect", &T::shortEffect)
      .Field("colliderEnble", &T::colliderEnble)
      .Method("Init", &T::Init)
      .Method("SetWidgeDepth", &T::SetWidgeDepth)
      .Method("SetCollider", &T::SetCollider)
      .Method("CheckSucceed", &T::CheckSucceed)
      .Method("MoveToOther", &T::MoveToOther)
      .Prop("SetMoveTime", [](T& j) { return j.startTime; }, &T::set_SetMoveTime, engine::LuaWrite);
  Reflect<DragItem>()
      .Field("dragItemName", &DragItem::dragItemName)
      .Field("parentTrans", &DragItem::parentTrans)
      .Field("depth", &DragItem::depth);
}
