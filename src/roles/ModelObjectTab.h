#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/math/Vector3.h"

// One model part description: a mesh, an effect or an attachment of a role's model, read from
// one tab-separated line (`ModelDescriptionText`) and shared read-only by every part built from
// the same path.
class ModelObjectTab {
  MM_SHARED(ModelObjectTab)
 public:
  using StringList = std::optional<std::vector<std::string>>;

  std::string Name;
  std::string M2B;     // bone list (skinned parts) or template to instance (other parts)
  std::string LowM2B;  // bone list of skinned parts on low-quality models
  std::string MeshResPath;
  std::string MeshLowResPath;
  std::string MatResPath;  // empty makes the part an effect part
  std::string MatShaderName;
  StringList MatKeyList;      // texture property names, one per texture path
  StringList TexResPathList;  // texture paths
  bool Skine = false;
  std::string HangPoint;
  engine::Vector3 Rotation{0, 0, 0};  // Euler degrees on the hang point
  engine::Vector3 Offset{0, 0, 0};
  bool IsRotationState = true;  // false keeps the world rotation the part was hung with
  int64_t ModelPosition = 0;    // equipment slots the part occupies, as bits
  int32_t Weight = 0;           // priority when two parts claim one slot
  bool SkinColor = false;
  bool EffectBloom = false;
  std::optional<std::vector<float>> Scale = std::vector<float>{1};  // by the owner's Q mode
  bool ForceShowEffect = false;
  bool IsEffectMesh = false;
  StringList AnimNameList;
  StringList AnimResPathList;  // one per name
  std::string AnimBone;        // small skeleton template a skinned part brings along

  // Fills the record from a whole description line. False (with the reason logged) when the
  // line is malformed; the record is then not to be used. A line of fewer than 9 cells reads
  // nothing and is not an error.
  bool ReadText(std::string_view text);
  // The record as one description line, every "Assets/" removed.
  std::string TabToString() const;
  // Replaces the file at `path` with `TabToString()` (no line end), through a temporary file so
  // a failed write leaves the old file whole. False on failure (logged).
  bool SaveToFile(const std::string& path) const;
  // Every field of `copy`.
  void Clone(const ModelObjectTab& copy) { *this = copy; }

  bool operator==(const ModelObjectTab&) const = default;
};

// The bone names of a bone list text: one per line, empty lines skipped; position i names the
// bone of the mesh's bone slot i.
std::vector<std::string> ReadBoneList(std::string_view text);
