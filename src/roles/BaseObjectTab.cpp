/*
 * Turns a role description into fields and back, one tab-separated line per record. `ReadText`
 * splits the line and hands its columns to a `LineReader`, which writes straight into the record
 * and remembers the first thing it could not accept; that error is judged once, after the last
 * column. `TabToString` builds the same columns in the same order, and `SaveToFile` stores its
 * result. The two sides share no table of columns, so a column added or moved in one must be added
 * or moved in the other.
 */
#include "roles/BaseObjectTab.h"

#include "core/LogManager.h"
#include "roles/DescriptionFile.h"
#include "engine/sys/Random.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Why a line was refused; empty while it reads well.
struct LineReader {
  // Held by reference: the split columns must outlive the reader.
  const std::vector<std::string>& cols;
  std::string error;

  bool Has(std::size_t c) const { return c < cols.size(); }
  bool Present(std::size_t c) const { return Has(c) && !cols[c].empty(); }
  // Keeps the first reason and drops later ones. It does not stop the reading, so code after a
  // failed column must still cope with the bad value.
  bool Fail(std::size_t c, const std::string& why) {
    if (error.empty()) error = "column " + std::to_string(c) + ": " + why;
    return false;
  }

  // Ignores case, and leaves `out` untouched when the text is neither word, so callers decide what
  // a bad value means.
  static bool Bool(std::string_view text, bool& out) {
    const std::string lower = engine::ToLowerInvariant(text);
    if (lower == "true") return out = true, true;
    if (lower == "false") return out = false, true;
    return false;
  }
  // Parts beyond the third are ignored. The numbers go directly into `out`, so "1|2|x" has already
  // changed x and y when it fails.
  static bool Vec3(const std::vector<std::string>& parts, Vector3& out) {
    if (parts.size() < 3) return false;
    return engine::TryParseFloat(parts[0], out.x) && engine::TryParseFloat(parts[1], out.y) &&
           engine::TryParseFloat(parts[2], out.z);
  }

  // An empty column still gives the optional a value, the empty string; only a missing column
  // leaves it absent.
  void Text(std::size_t c, std::optional<std::string>& f) {
    if (Has(c)) f = cols[c];
  }
  void Text(std::size_t c, std::string& f) {
    if (Has(c)) f = cols[c];
  }
  // Unlike `Text`, an empty column keeps the value the field already has.
  void TextIfPresent(std::size_t c, std::string& f) {
    if (Present(c)) f = cols[c];
  }
  void List(std::size_t c, BaseObjectTab::StringList& f) {
    if (Has(c)) f = engine::Split(cols[c], '|');
  }
  void ListIfPresent(std::size_t c, BaseObjectTab::StringList& f) {
    if (Present(c)) f = engine::Split(cols[c], '|');
  }
  // Lenient: a value that does not parse gives 0; `ifPresent` keeps the field for an empty column.
  void Number(std::size_t c, float& f, bool ifPresent) {
    if (!Has(c) || (ifPresent && cols[c].empty())) return;
    if (!engine::TryParseFloat(cols[c], f)) f = 0;
  }
  void Integer(std::size_t c, int32_t& f, bool ifPresent) {
    if (!Has(c) || (ifPresent && cols[c].empty())) return;
    if (!engine::TryParseInt32(cols[c], f)) f = 0;
  }
  void LenientBool(std::size_t c, bool& f) {
    if (Present(c) && !Bool(cols[c], f)) f = false;
  }
  // Strict, if present.
  void StrictBool(std::size_t c, bool& f) {
    if (Present(c) && !Bool(cols[c], f)) Fail(c, "\"" + cols[c] + "\" is not True or False");
  }
  void StrictNumber(std::size_t c, float& f) {
    if (Present(c) && !engine::TryParseFloat(cols[c], f)) Fail(c, "\"" + cols[c] + "\" is not a number");
  }
  template <class E>
  void StrictEnum(std::size_t c, E& f) {
    // The integer is cast as it stands, with no test against the named values of `E`. Both enums
    // read this way have `int32_t` beneath, so every parsed number fits.
    if (!Present(c)) return;
    int32_t v = 0;
    if (!engine::TryParseInt32(cols[c], v)) return void(Fail(c, "\"" + cols[c] + "\" is not an integer"));
    f = static_cast<E>(v);
  }
  // Strict vector; `required` makes an empty column malformed, otherwise it keeps the field.
  void Vector(std::size_t c, Vector3& f, bool required) {
    if (!Has(c) || (!required && cols[c].empty())) return;
    if (!Vec3(engine::Split(cols[c], '|'), f)) Fail(c, "\"" + cols[c] + "\" is not three numbers x|y|z");
  }
  // The count is tested before the field is reset, so a refused column leaves the old names. With
  // "a|b" the last two names become empty.
  void FootBones(std::size_t c, std::array<std::string, 4>& f) {
    if (!Present(c)) return;
    const std::vector<std::string> parts = engine::Split(cols[c], '|');
    if (parts.size() > 4) return void(Fail(c, "more than 4 foot bones"));
    f = {};
    for (std::size_t i = 0; i < parts.size(); ++i) f[i] = parts[i];
  }
  // An entry's position is its foot slot, so a skipped entry leaves a gap: "1,1,1|x|2,2,2" fills
  // slots 0 and 2. All four slots are reset first, which means that a gap does not keep the
  // field's default from the header.
  void FootVectors(std::size_t c, std::array<Vector3, 4>& f) {
    if (!Present(c)) return;
    f = {};
    const std::vector<std::string> entries = engine::Split(cols[c], '|');
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::vector<std::string> xyz = engine::Split(entries[i], ',');
      // This test stands before the count test: a short fifth entry is skipped, and only a full
      // fifth vector refuses the line.
      if (xyz.size() < 3) continue;
      if (i >= 4) return void(Fail(c, "more than 4 foot vectors"));
      float v[3];
      for (int k = 0; k < 3; ++k)
        if (!engine::TryParseFloat(xyz[static_cast<std::size_t>(k)], v[k])) v[k] = 0;
      f[i] = Vector3(v[0], v[1], v[2]);
    }
  }
};

std::string JoinList(const BaseObjectTab::StringList& list) {
  return list ? engine::Join("|", *list) : std::string();
}
// A vector with a column to itself uses '|'; foot vectors use ',' inside, because '|' already
// separates the four slots.
std::string Vec(const Vector3& v, const char* sep) {
  return engine::FormatGeneral(v.x) + sep + engine::FormatGeneral(v.y) + sep + engine::FormatGeneral(v.z);
}
const char* BoolText(bool b) { return b ? "True" : "False"; }

}  // namespace

// Fields change while the columns are read, so a refused line leaves the record partly filled. A
// line may end after any column from the sixth on; the fields of the missing columns keep their
// values.
bool BaseObjectTab::ReadText(const std::string& text) {
  const std::vector<std::string> cols = engine::Split(text, '\t');
  // Six columns guarantee that the three lists below are set, and the code after them dereferences
  // two of those without a test.
  if (cols.size() < 6) return true;
  LineReader r{cols, {}};
  r.Text(0, Name);
  r.Text(1, BonePath);
  r.Text(2, RootBone);
  r.List(3, AnimNameList);
  r.List(4, AnimResPathList);
  r.List(5, ModelConfigPathList);
  // Every clip name needs a path; a shorter path list would leave clips without one.
  if (AnimResPathList->size() < AnimNameList->size())
    r.Fail(4, "fewer clip paths (" + std::to_string(AnimResPathList->size()) + ") than clip names (" +
                  std::to_string(AnimNameList->size()) + ")");
  // Sized by the clip names, so policy i belongs to clip i, and a clip without a policy in column
  // 13 loads.
  AnimNeedLoad = std::vector<AnimLoadType>(AnimNameList->size(), AnimLoadType::Load);
  r.Text(6, MixBone);
  // Required means that the column may be missing but not empty: a line of seven columns passes,
  // while an empty eighth is refused.
  r.Vector(7, BodyRadius, true);
  r.Number(8, Scale, true);
  r.Number(9, HeadNameHeight, true);
  r.Number(10, CamPointHeight, true);
  r.Number(11, EffectScale, true);
  r.Number(12, HorseCameraDistance, true);
  // A policy is either a truth word or the enum's number: "True|False|1" gives Load, NotLoad,
  // MainPlayer. Text that is neither keeps Load. The loop checks both sizes because `Fail` does
  // not leave the method.
  if (r.Has(13)) {
    const std::vector<std::string> parts = engine::Split(cols[13], '|');
    if (parts.size() > AnimNeedLoad->size()) r.Fail(13, "more load policies than clip names");
    for (std::size_t i = 0; i < parts.size() && i < AnimNeedLoad->size(); ++i) {
      bool b = false;
      int32_t v = 0;
      if (LineReader::Bool(parts[i], b))
        (*AnimNeedLoad)[i] = b ? AnimLoadType::Load : AnimLoadType::NotLoad;
      else if (engine::TryParseInt32(parts[i], v))
        (*AnimNeedLoad)[i] = static_cast<AnimLoadType>(v);
    }
  }
  r.Integer(14, BeginAction, false);
  // Fewer than three parts are passed over here and keep the default (0, 1, 0); three parts that
  // are not numbers still refuse the line.
  if (r.Has(15) && engine::Split(cols[15], '|').size() >= 3) r.Vector(15, HeadNameHeightDead, true);
  r.Vector(16, BodyRadiusDead, true);
  r.Number(17, DeadBoxColliderDir, false);
  r.Number(18, DeadBoxColliderDistance, false);
  r.Number(19, MoveAnimSpeed, true);
  // Column 20 is not read; `TabToString` writes it empty so that the later columns keep their
  // places.
  r.ListIfPresent(21, AudioNameList);
  r.ListIfPresent(22, AudioPathList);
  // Here ',' separates the entries and '|' their parts, the reverse of column 37. "run|0.2|0.5"
  // maps "run" to (0.2, 0.5).
  if (r.Present(23)) {
    MoveSoundTime.clear();
    for (const std::string& entry : engine::Split(cols[23], ',')) {
      const std::vector<std::string> p = engine::Split(entry, '|');
      Vector2 t;
      if (p.size() < 3 || !engine::TryParseFloat(p[1], t.x) || !engine::TryParseFloat(p[2], t.y)) {
        r.Fail(23, "\"" + entry + "\" is not name|t1|t2");
        break;
      }
      // `emplace` does not overwrite; its false result is what reveals a clip named twice.
      if (!MoveSoundTime.emplace(p[0], t).second) {
        r.Fail(23, "clip \"" + p[0] + "\" named twice");
        break;
      }
    }
  }
  r.Vector(24, ModelCenter, false);
  r.Vector(25, ColliderCenter, false);
  r.StrictBool(26, NoRotation);
  r.StrictBool(27, NoMix);
  r.StrictBool(28, IsTank);
  r.StrictNumber(29, MoveAnimSpeedRun);
  r.StrictBool(30, IsBoss);
  r.Integer(31, EndAction, false);
  r.ListIfPresent(32, RelaxSoundNamePathString);
  r.Number(33, HorseCameraDistanceMin, true);
  r.Number(34, SelectEffectScale, true);
  r.Number(35, MoveAnimWalk, true);
  r.StrictEnum(36, MoveAudioType);
  if (r.Present(37)) {
    // Starts from a fresh list, so reading into a used record does not append to the old one. The
    // order of the entries is kept, and `GetRandomMoveSound` depends on it.
    MoveSoundRandom.emplace();
    for (const std::string& entry : engine::Split(cols[37], '|')) {
      const std::vector<std::string> p = engine::Split(entry, ',');
      int32_t threshold = 0;
      if (p.size() < 2 || !engine::TryParseInt32(p[1], threshold)) {
        r.Fail(37, "\"" + entry + "\" is not name,threshold");
        break;
      }
      MoveSoundRandom->emplace_back(p[0], threshold);
    }
  }
  r.StrictEnum(38, StandAudioType);
  r.StrictBool(39, HideShadow);
  r.StrictBool(40, bOpenRotation);
  r.StrictBool(41, bOpenMove);
  r.Number(42, fMoveOffset, true);
  r.Number(43, fRotationTime, true);
  r.Number(44, fMoveTime, true);
  r.LenientBool(45, bOpenFootCloudEffect);
  r.TextIfPresent(46, strFootCloudEffectPath);
  r.LenientBool(47, bOpenFootPrintEffect);
  r.TextIfPresent(48, strFootPrintEffectPath);
  r.FootBones(49, strFootBoneName);
  r.FootVectors(50, m_vecOffsetBone);
  r.FootVectors(51, m_vecRotationBone);
  r.FootVectors(52, m_vecScaleBone);
  r.Integer(53, RelaxAction, true);
  if (!r.error.empty()) {
    LogManager::LogError("Role description \"" + Name.value_or("") + "\" refused: " + r.error);
    return false;
  }
  return true;
}

// Not const, since it fills absent names and paths in the record itself. Text is written without
// escaping, so no field may contain a tab, nor a list item its own separator.
std::string BaseObjectTab::TabToString() {
  if (!Name || Name->empty()) Name = "NewRole";
  if (!BonePath) BonePath = "";
  if (!RootBone) RootBone = "";
  std::vector<std::string> c;
  c.reserve(54);
  auto num = [](float f) { return engine::FormatGeneral(f); };
  c.push_back(*Name);
  c.push_back(*BonePath);
  c.push_back(*RootBone);
  c.push_back(JoinList(AnimNameList));
  c.push_back(JoinList(AnimResPathList));
  c.push_back(JoinList(ModelConfigPathList));
  c.push_back(MixBone);
  c.push_back(Vec(BodyRadius, "|"));
  c.push_back(num(Scale));
  c.push_back(num(HeadNameHeight));
  c.push_back(num(CamPointHeight));
  c.push_back(num(EffectScale));
  c.push_back(num(HorseCameraDistance));
  // Written as enum numbers rather than truth words, because True and False can express only two
  // of the four policies.
  std::string policies;
  if (AnimNeedLoad)
    for (std::size_t i = 0; i < AnimNeedLoad->size(); ++i)
      policies += (i ? "|" : "") + std::to_string(static_cast<int32_t>((*AnimNeedLoad)[i]));
  c.push_back(policies);
  c.push_back(std::to_string(BeginAction));
  c.push_back(Vec(HeadNameHeightDead, "|"));
  c.push_back(Vec(BodyRadiusDead, "|"));
  c.push_back(num(DeadBoxColliderDir));
  c.push_back(num(DeadBoxColliderDistance));
  c.push_back(num(MoveAnimSpeed));
  c.emplace_back();
  c.push_back(JoinList(AudioNameList));
  c.push_back(JoinList(AudioPathList));
  std::string times;
  // The map is sorted by name, so the entries may come out in another order than they were read
  // in.
  for (const auto& [name, t] : MoveSoundTime) times += name + "|" + num(t.x) + "|" + num(t.y) + ",";
  if (!times.empty()) times.pop_back();
  c.push_back(times);
  c.push_back(Vec(ModelCenter, "|"));
  c.push_back(Vec(ColliderCenter, "|"));
  c.push_back(BoolText(NoRotation));
  c.push_back(BoolText(NoMix));
  c.push_back(BoolText(IsTank));
  c.push_back(num(MoveAnimSpeedRun));
  c.push_back(BoolText(IsBoss));
  c.push_back(std::to_string(EndAction));
  c.push_back(JoinList(RelaxSoundNamePathString));
  c.push_back(num(HorseCameraDistanceMin));
  c.push_back(num(SelectEffectScale));
  c.push_back(num(MoveAnimWalk));
  c.push_back(std::to_string(static_cast<int32_t>(MoveAudioType)));
  std::string random;
  if (MoveSoundRandom)
    for (const auto& [name, threshold] : *MoveSoundRandom) random += name + "," + std::to_string(threshold) + "|";
  if (!random.empty()) random.pop_back();
  c.push_back(random);
  c.push_back(std::to_string(static_cast<int32_t>(StandAudioType)));
  c.push_back(BoolText(HideShadow));
  c.push_back(BoolText(bOpenRotation));
  c.push_back(BoolText(bOpenMove));
  c.push_back(num(fMoveOffset));
  c.push_back(num(fRotationTime));
  c.push_back(num(fMoveTime));
  c.push_back(BoolText(bOpenFootCloudEffect));
  c.push_back(strFootCloudEffectPath);
  c.push_back(BoolText(bOpenFootPrintEffect));
  c.push_back(strFootPrintEffectPath);
  c.push_back(engine::Join("|", strFootBoneName));
  // The order offset, rotation, scale matches columns 50 to 52. It differs from the order in which
  // the header declares the members.
  for (const auto* slots : {&m_vecOffsetBone, &m_vecRotationBone, &m_vecScaleBone}) {
    std::string s;
    for (std::size_t i = 0; i < slots->size(); ++i) s += (i ? "|" : "") + Vec((*slots)[i], ",");
    c.push_back(s);
  }
  c.push_back(std::to_string(RelaxAction));
  std::string line;
  // The last column gets a tab too. The extra empty column this leaves is harmless, as `ReadText`
  // looks no further than column 53.
  for (const std::string& col : c) line += col + "\t";
  // Works on the whole line, so the text is cut from every column and not just from paths:
  // "Assets/Roles/a" is saved as "Roles/a". Reading does not put it back.
  return engine::Replace(line, "Assets/", "");
}

bool BaseObjectTab::SaveToFile(const std::string& path) {
  return ReplaceDescriptionFile(path, TabToString(), "Role description");
}

// The two fields that need special care are taken out before the assignment, which would overwrite
// them.
void BaseObjectTab::Clone(const BaseObjectTab& copy) {
  const std::string mix = MixBone;
  std::map<std::string, Vector2> times = std::move(MoveSoundTime);
  *this = copy;
  MixBone = mix;
  // The map gains the copy's entries (it is expected to be empty).
  for (const auto& entry : copy.MoveSoundTime) times.insert(entry);
  MoveSoundTime = std::move(times);
}

// Returns the first entry whose threshold exceeds the draw. With a 30, b 70 and c 90, a draw of 29
// gives a, 30 gives b, and 90 or more falls through to "move". Thresholds must rise along the
// list: an entry no higher than an earlier one is never chosen.
std::string BaseObjectTab::GetRandomMoveSound() const {
  if (!MoveSoundRandom || MoveSoundRandom->empty()) return "move";
  const int r = engine::Random::Range(0, 100);
  for (const auto& [name, threshold] : *MoveSoundRandom)
    if (threshold > r) return name;
  return "move";
}
