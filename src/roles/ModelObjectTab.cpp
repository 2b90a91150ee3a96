/*
 * Turns one tab-separated description line into a record and back, and splits a bone list text
 * into names. `ReadText` cuts the line into views, converts them column by column through one cell
 * reader that keeps the first complaint, then compares list lengths across columns; a single
 * complaint refuses the whole line. `TabToString` writes the same column order, so a column that
 * is added or moved must change in both.
 */
#include "roles/ModelObjectTab.h"

#include "core/LogManager.h"
#include "core/TabBase.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"
#include "roles/DescriptionFile.h"

using engine::Vector3;

namespace {

constexpr std::size_t kColumns = 26;

// The whole cell must match, with case ignored and no trimming: "TRUE" passes, while " true" has
// five characters, is compared with "false" and fails. `out` is untouched on failure.
bool ParseBool(std::string_view text, bool& out) {
  if (text.size() == 4 && engine::ToLowerInvariant(text) == "true") return out = true, true;
  if (text.size() == 5 && engine::ToLowerInvariant(text) == "false") return out = false, true;
  return false;
}

// Copies each piece, so the list does not depend on the line's text.
std::vector<std::string> Items(std::string_view cell) {
  std::vector<std::string> out;
  config_text::ForEachPiece(cell, "|", [&](std::string_view p) { out.emplace_back(p); });
  return out;
}

// The cells of one line as views into it; the reader records the first malformed cell.
struct CellReader {
  // These point into the text given to `ReadText`, so a reader must not outlive that text.
  std::string_view cells[kColumns];
  std::size_t count = 0;
  std::string error;

  // A missing cell and an empty one count alike, so optional columns left out of a short line keep
  // the field's default.
  bool Present(std::size_t c) const { return c < count && !cells[c].empty(); }
  void Fail(std::size_t c, const std::string& why) {
    if (error.empty()) error = "column " + std::to_string(c) + ": " + why;
  }
  void Text(std::size_t c, std::string& f) {
    if (Present(c)) f = cells[c];
  }
  void List(std::size_t c, ModelObjectTab::StringList& f) {
    if (Present(c)) f = Items(cells[c]);
  }
  void Bool(std::size_t c, bool& f) {
    if (Present(c) && !ParseBool(cells[c], f)) Fail(c, "\"" + std::string(cells[c]) + "\" is not true or false");
  }
  template <class Int, class Parse>
  void Integer(std::size_t c, Int& f, Parse parse) {
    if (Present(c) && !parse(cells[c], f)) Fail(c, "\"" + std::string(cells[c]) + "\" is not an integer");
  }
  // Fewer than three pieces are refused; pieces after the third are counted but not parsed, so
  // "1|2|3|x" reads as (1, 2, 3).
  void Vec3(std::size_t c, Vector3& f) {
    if (!Present(c)) return;
    float v[3];
    std::size_t n = 0;
    bool ok = true;
    config_text::ForEachPiece(cells[c], "|", [&](std::string_view p) {
      if (n < 3) ok = engine::TryParseFloat(p, v[n]) && ok;
      ++n;
    });
    // This test comes before `v` is read, because with fewer than three pieces some of its
    // elements were never set.
    if (!ok || n < 3) return Fail(c, "\"" + std::string(cells[c]) + "\" is not three numbers x|y|z");
    f = Vector3(v[0], v[1], v[2]);
  }
  void Floats(std::size_t c, std::optional<std::vector<float>>& f) {
    if (!Present(c)) return;
    // Collected apart and moved in only when every number parsed, so a bad cell does not leave
    // half a list in the field.
    std::vector<float> out;
    bool ok = true;
    config_text::ForEachPiece(cells[c], "|", [&](std::string_view p) {
      float v = 0;
      ok = engine::TryParseFloat(p, v) && ok;
      out.push_back(v);
    });
    if (!ok) return Fail(c, "\"" + std::string(cells[c]) + "\" is not a list of numbers");
    f = std::move(out);
  }
};

// A list that was never given counts as zero, which lets the length checks compare optional lists
// directly.
std::size_t SizeOf(const ModelObjectTab::StringList& list) { return list ? list->size() : 0; }

std::string JoinList(const ModelObjectTab::StringList& list) { return list ? engine::Join("|", *list) : std::string(); }

std::string Vec(const Vector3& v) {
  return engine::FormatGeneral(v.x) + "|" + engine::FormatGeneral(v.y) + "|" + engine::FormatGeneral(v.z);
}

// `ParseBool` ignores case, so these capitalised words read back just as the lower-case ones
// written for `Skine` do.
const char* BoolText(bool b) { return b ? "True" : "False"; }

}  // namespace

bool ModelObjectTab::ReadText(std::string_view text) {
  CellReader r;
  std::size_t cellCount = 0;
  config_text::ForEachPiece(text, "\t", [&](std::string_view p) {
    // The count runs on past the array's end, but only the first 26 cells are stored; the clamp on
    // `r.count` below keeps later lookups inside the array.
    if (cellCount < kColumns) r.cells[cellCount] = p;
    ++cellCount;
  });
  if (cellCount < 9) return true;
  r.count = cellCount < kColumns ? cellCount : kColumns;
  // Cells 0 to 8 surely exist from here on, so the texts among them are taken directly: an empty
  // cell overwrites the field instead of keeping its old value.
  Name = r.cells[0];
  MeshResPath = r.cells[1];
  M2B = r.cells[2];
  MatResPath = r.cells[3];
  r.List(4, MatKeyList);
  r.List(5, TexResPathList);
  HangPoint = r.cells[6];
  // Unlike the later flags this one is required, so an empty cell is refused.
  if (!ParseBool(r.cells[7], Skine)) r.Fail(7, "\"" + std::string(r.cells[7]) + "\" is not true or false");
  r.Vec3(8, Offset);
  r.Integer(9, ModelPosition, [](std::string_view s, int64_t& v) { return engine::TryParseInt64(s, v); });
  r.Integer(10, Weight, [](std::string_view s, int32_t& v) { return engine::TryParseInt32(s, v); });
  r.Bool(11, SkinColor);
  r.Text(12, MeshLowResPath);
  r.Bool(13, EffectBloom);
  r.Text(14, MatShaderName);
  r.Text(15, LowM2B);
  // Columns 16 and 17 are unused.
  r.Floats(18, Scale);
  r.Vec3(19, Rotation);
  r.Bool(20, IsRotationState);
  r.Bool(21, ForceShowEffect);
  r.List(22, AnimNameList);
  r.List(23, AnimResPathList);
  r.Text(24, AnimBone);
  r.Bool(25, IsEffectMesh);
  // Every texture needs its property name and every clip name its path, or the part could
  // never finish loading.
  if (SizeOf(TexResPathList) > SizeOf(MatKeyList))
    r.Fail(4, std::to_string(SizeOf(TexResPathList)) + " texture paths but " + std::to_string(SizeOf(MatKeyList)) +
                  " material keys");
  // Spare paths are allowed: two names with three paths pass, three names with two paths do not.
  if (SizeOf(AnimNameList) > SizeOf(AnimResPathList))
    r.Fail(23, std::to_string(SizeOf(AnimNameList)) + " clip names but " + std::to_string(SizeOf(AnimResPathList)) +
                   " clip paths");
  if (r.error.empty()) return true;
  LogManager::LogError("Model part description \"" + Name + "\" refused: " + r.error);
  return false;
}

// A list that is absent and one that is empty both become an empty cell, so the difference is lost
// when the line is read back.
std::string ModelObjectTab::TabToString() const {
  std::string scale;
  if (Scale)
    for (std::size_t i = 0; i < Scale->size(); ++i) scale += (i ? "|" : "") + engine::FormatGeneral((*Scale)[i]);
  // Columns 16 and 17 are written empty to keep the later columns in their places.
  const std::string cells[kColumns] = {
      Name, MeshResPath, M2B, MatResPath, JoinList(MatKeyList), JoinList(TexResPathList), HangPoint,
      Skine ? "true" : "false", Vec(Offset), std::to_string(ModelPosition), std::to_string(Weight), BoolText(SkinColor),
      MeshLowResPath, BoolText(EffectBloom), MatShaderName, LowM2B, "", "", scale, Vec(Rotation),
      BoolText(IsRotationState), BoolText(ForceShowEffect), JoinList(AnimNameList), JoinList(AnimResPathList), AnimBone,
      BoolText(IsEffectMesh)};
  std::string line;
  for (std::size_t c = 0; c < kColumns; ++c) {
    if (c) line += '\t';
    line += cells[c];
  }
  line += '\t';
  return engine::Replace(line, "Assets/", "");
}

bool ModelObjectTab::SaveToFile(const std::string& path) const {
  return ReplaceDescriptionFile(path, TabToString(), "Model part description");
}

std::vector<std::string> ReadBoneList(std::string_view text) {
  std::vector<std::string> bones;
  // An empty line takes no slot: A, an empty line and B give A at position 0 and B at position 1.
  config_text::ForEachPiece(text, "\r\n", [&](std::string_view p) {
    if (!p.empty()) bones.emplace_back(p);
  });
  return bones;
}
