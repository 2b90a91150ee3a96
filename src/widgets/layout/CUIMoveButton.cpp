/*
 * Lines up the active buttons of each group leftwards from the origin and slides the later ones
 * aside when a button appears. SetGroupSize shapes the table of groups and slots and empties it,
 * so it comes before InitButtonData, which fills a slot and looks up the group's spacing.
 * SetStartState places buttons at once, while SetMoveEffect queues half-second slides in
 * m_ListUpdatePosition. LateUpdate advances these and drops the finished ones.
 */
#include "widgets/layout/CUIMoveButton.h"

#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "toolkit/UIGrid.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// With width 90, place 2 is at x = -180; k counts the places in use, not table slots.
Vector3 Slot(int k, float width) { return Vector3(-static_cast<float>(k) * width, 0, 0); }

}  // namespace

CUIMoveButton::CUpdatePosition::CUpdatePosition(GameObject* target, Vector3 start, Vector3 end, float time)
    : m_ObjectTarget(target), m_vecStartPosition(start), m_vecTargetPosition(end) {
  m_fStartTime = engine::Time::time();
  m_fEndTime = m_fStartTime + time;
}

// Blends by elapsed time: from 10 to 10.5 seconds, at 10.2 the factor is 0.4, so a slide from x =
// -90 to -180 stands at -126. At the end the exact target is set, so a late frame cannot
// overshoot. A slide of no length ends on its first update, and one whose button is gone still
// runs out and returns true.
bool CUIMoveButton::CUpdatePosition::UpdatePosition() {
  const float span = m_fEndTime - m_fStartTime;
  const float now = engine::Time::time();
  m_fUpdateFactor = span > 0 ? (now - m_fStartTime) / span : 1;
  GameObject* button = m_ObjectTarget.get();
  if (m_fUpdateFactor >= 1) {
    if (button) button->transform()->set_localPosition(m_vecTargetPosition);
    return true;
  }
  if (button)
    button->transform()->set_localPosition(m_vecStartPosition * (1 - m_fUpdateFactor) +
                                           m_vecTargetPosition * m_fUpdateFactor);
  return false;
}

CUIMoveButton::CUIMoveButton() : m_ButtonSort(4, std::vector<engine::Ref<GameObject>>(6)) {}

void CUIMoveButton::Awake() { sInstance = engine::Ref<CUIMoveButton>(this); }

GameObject* CUIMoveButton::Button(int group, int slot) const {
  if (group < 0 || slot < 0 || static_cast<std::size_t>(group) >= m_ButtonSort.size()) return nullptr;
  const auto& row = m_ButtonSort[static_cast<std::size_t>(group)];
  return static_cast<std::size_t>(slot) < row.size() ? row[static_cast<std::size_t>(slot)].get() : nullptr;
}

// A group with no known width gives 0, which puts its buttons on top of each other at the origin.
float CUIMoveButton::GroupWidth(int group) const {
  return group >= 0 && static_cast<std::size_t>(group) < m_GroupWidth.size() ? m_GroupWidth[static_cast<std::size_t>(group)]
                                                                             : 0;
}

void CUIMoveButton::SetGroupSize(int iWidth, int iHeight) {
  // Checked before the casts below, which would turn a negative size into a huge one.
  if (iWidth < 0 || iHeight < 0) {
    LogManager::LogError("CUIMoveButton.SetGroupSize: negative size " + std::to_string(iWidth) + " × " +
                         std::to_string(iHeight));
    return;
  }
  m_iWidth = iWidth;
  m_iHeight = iHeight;
  m_ButtonSort.assign(static_cast<std::size_t>(iWidth),
                      std::vector<engine::Ref<GameObject>>(static_cast<std::size_t>(iHeight)));
  // Zero marks a width as not yet found, so FindGroupWidths looks it up again for the new buttons.
  m_GroupWidth.assign(static_cast<std::size_t>(iWidth), 0.0f);
}

void CUIMoveButton::InitButtonData(int iGroupID, int Index, GameObject* CurrentObject) {
  if (iGroupID < 0 || Index < 0 || static_cast<std::size_t>(iGroupID) >= m_ButtonSort.size() ||
      static_cast<std::size_t>(Index) >= m_ButtonSort[static_cast<std::size_t>(iGroupID)].size()) {
    LogManager::LogError("CUIMoveButton.InitButtonData: no slot " + std::to_string(Index) + " in group " +
                         std::to_string(iGroupID));
    return;
  }
  m_ButtonSort[static_cast<std::size_t>(iGroupID)][static_cast<std::size_t>(Index)] = CurrentObject;
  // Runs after the button is stored, so that its parent grid can supply the width.
  FindGroupWidths();
}

void CUIMoveButton::FindGroupWidths() {
  if (m_iHeight < 1) return;
  for (std::size_t group = 0; group < m_GroupWidth.size() && group < m_ButtonSort.size(); ++group) {
    // A width above 1 counts as found and is kept; the other groups are tried again with each new
    // button. The first button whose direct parent has a UIGrid decides.
    if (m_GroupWidth[group] > 1) continue;
    for (const auto& slot : m_ButtonSort[group]) {
      GameObject* button = slot.get();
      engine::Transform* parent = button ? button->transform()->parent() : nullptr;
      auto* grid = parent ? parent->gameObject()->GetComponent<toolkit::UIGrid>() : nullptr;
      if (!grid) continue;
      m_GroupWidth[group] = grid->cellWidth;
      break;
    }
  }
}

void CUIMoveButton::SetStartState() {
  // While slides are running, placing the buttons here would make them jump.
  if (!m_ListUpdatePosition.empty()) return;
  for (std::size_t group = 0; group < m_ButtonSort.size(); ++group) {
    const float width = GroupWidth(static_cast<int>(group));
    int k = 0;
    for (const auto& slot : m_ButtonSort[group]) {
      GameObject* button = slot.get();
      // Inactive buttons take up no place: with the middle one of three inactive, the others stand
      // at places 0 and 1.
      if (!button || !button->activeSelf()) continue;
      button->transform()->set_localPosition(Slot(k++, width));
    }
  }
}

void CUIMoveButton::SetMoveEffect(int iGroupID, int Index) {
  if (!Button(iGroupID, Index)) return;
  const float width = GroupWidth(iGroupID);
  const auto& row = m_ButtonSort[static_cast<std::size_t>(iGroupID)];
  int k = 0;
  for (int i = 0; i < static_cast<int>(row.size()); ++i) {
    GameObject* button = row[static_cast<std::size_t>(i)].get();
    if (!button) continue;
    // The new button gets its place even while inactive. With three active buttons of width 90 and
    // Index 1, button 0 stands at 0, button 1 at -90, and button 2 slides from -90 to -180.
    if (i == Index) {
      button->transform()->set_localPosition(Slot(k++, width));
    } else if (button->activeSelf()) {
      if (i < Index) {
        button->transform()->set_localPosition(Slot(k++, width));
      } else {
        // It stood one slot nearer before the new button appeared, and slides on from there.
        const Vector3 from = Slot(k - 1, width);
        button->transform()->set_localPosition(from);
        m_ListUpdatePosition.emplace_back(button, from, Slot(k++, width), 0.5f);
      }
    }
  }
}

void CUIMoveButton::LateUpdate() {
  // Runs from the back, so erasing an entry does not shift those still to be visited.
  for (std::size_t i = m_ListUpdatePosition.size(); i-- > 0;)
    if (m_ListUpdatePosition[i].UpdatePosition()) m_ListUpdatePosition.erase(m_ListUpdatePosition.begin() + static_cast<std::ptrdiff_t>(i));
}

void ReflectCUIMoveButton() {
  using engine::Reflect;
  using B = CUIMoveButton;
  Reflect<B>()
      .StaticProp("sInstance", [] { return B::sInstance.get(); }, [](B* b) { B::sInstance = engine::Ref<B>(b); })
      .Method("SetGroupSize", &B::SetGroupSize)
      .Method("InitButtonData", &B::InitButtonData)
      .Method("SetStartState", &B::SetStartState)
      .Method("SetMoveEffect", &B::SetMoveEffect);
}
