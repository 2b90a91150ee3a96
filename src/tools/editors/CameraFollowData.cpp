/*
 * Holds a graph of camera path points joined by directed links, reads and writes it as a binary
 * file, and derives a smooth travel direction for a position on it. points_ owns the points; link
 * lists and firstById_ hold plain pointers into it, so adding, deleting and renumbering must keep
 * them in step. The current point is remembered by id and followed along links, and getCurrentDir
 * combines it with its nearest neighbours. Id 0 means no point.
 */
#include "tools/editors/CameraFollowData.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <limits>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

namespace editors {
namespace {

using cpPoint = CameraFollowData::cpPoint;
using engine::Vector2;

bool HoldsId(const std::vector<cpPoint*>& list, uint16_t id) {
  return std::any_of(list.begin(), list.end(), [id](const cpPoint* p) { return p->Index == id; });
}

// Takes `p` out of `list`; whether it was there.
bool Drop(std::vector<cpPoint*>& list, const cpPoint* p) {
  auto it = std::find(list.begin(), list.end(), p);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// The first of `list` nearest to `pos` (strictly nearer replaces), or null for an empty list.
cpPoint* Nearest(const std::vector<cpPoint*>& list, Vector2 pos) {
  cpPoint* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (cpPoint* p : list) {
    const float d = Vector2::Distance(p->Position, pos);
    if (d < bestDistance) bestDistance = d, best = p;
  }
  return best;
}

// The angle in degrees (0..180) between two vectors, from their normalised dot product.
float AngleBetween(Vector2 a, Vector2 b) {
  // Rounding can push the product of two unit vectors just past 1, where the arc cosine is not a
  // number; the clamp prevents that.
  const float dot = engine::Mathf::Clamp(Vector2::Dot(a.normalized(), b.normalized()), -1.0f, 1.0f);
  return engine::Mathf::Acos(dot) * engine::Mathf::Rad2Deg;
}

// Little-endian fields of the file.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Written as a subtraction so that a huge n cannot wrap round. It holds as long as at_ stays
  // within the bytes, so each Read must be covered by an earlier Has.
  bool Has(uint64_t n) const { return n <= bytes_.size() - at_; }
  template <class T>
  T Read() {
    T value;
    // Copied rather than cast, because a field may lie at an address not aligned for T.
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t at_ = 0;
};

template <class T>
void Write(std::vector<uint8_t>& out, T value) {
  // Both Write and Reader copy the host's byte order as it is, so this stops the build where that
  // would not match the file.
  static_assert(std::endian::native == std::endian::little);
  const auto* raw = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), raw, raw + sizeof(T));
}

}  // namespace

// addNext and addPrev call each other to link both ends. Pushing before the call ends the
// recursion: a.addNext(b) stores b, b.addPrev(a) stores a, and the second a.addNext(b) finds b's
// id and returns. Duplicates are judged by id, not by pointer.
void cpPoint::addNext(cpPoint* other) {
  if (HoldsId(NextPoints, other->Index)) return;
  NextPoints.push_back(other);
  other->addPrev(this);
}

void cpPoint::addPrev(cpPoint* other) {
  if (HoldsId(PrevPoints, other->Index)) return;
  PrevPoints.push_back(other);
  other->addNext(this);
}

// The entry is dropped before the other end is told, so the call that comes back finds nothing and
// stops.
void cpPoint::removeNext(cpPoint* other) {
  if (Drop(NextPoints, other)) other->removePrev(this);
}

void cpPoint::removePrev(cpPoint* other) {
  if (Drop(PrevPoints, other)) other->removeNext(this);
}

// Layout: a 32-bit point count, two floats per point, a 32-bit link count, then two 16-bit ids per
// link. Points are added to those already held, so call Clean first to replace the graph. A
// negative count reads as 0.
bool CameraFollowData::LoadData(std::span<const uint8_t> bytes) {
  // The whole file is checked before the graph changes, so a bad file adds nothing.
  Reader in(bytes);
  if (!in.Has(4)) {
    engine::LogError("camera path: the file of " + std::to_string(bytes.size()) + " bytes holds no point count");
    return false;
  }
  const int32_t n = in.Read<int32_t>();
  const uint32_t points = n < 1 ? 0 : static_cast<uint32_t>(n);
  if (points > kMaxPoints) {
    engine::LogError("camera path: the file counts " + std::to_string(points) + " points, more than the " +
                     std::to_string(kMaxPoints) + " ids can number");
    return false;
  }
  // Covers the points and the link count after them: 3 points need 3 * 8 + 4 = 28 more bytes. The
  // 64-bit product cannot overflow.
  if (!in.Has(uint64_t{points} * 8 + 4)) {
    engine::LogError("camera path: the file of " + std::to_string(bytes.size()) + " bytes ends inside its " +
                     std::to_string(points) + " points");
    return false;
  }
  std::vector<Vector2> positions(points);
  for (Vector2& p : positions) {
    p.x = in.Read<float>();
    p.y = in.Read<float>();
  }
  const int32_t m = in.Read<int32_t>();
  const uint32_t links = m < 1 ? 0 : static_cast<uint32_t>(m);
  if (!in.Has(uint64_t{links} * 4)) {
    engine::LogError("camera path: the file of " + std::to_string(bytes.size()) + " bytes ends inside its " +
                     std::to_string(links) + " links");
    return false;
  }
  // Ids run from 1 in file order, the numbering Encode writes. All points must exist before the
  // links, since AddLine ignores a pair with an unknown id.
  for (uint32_t k = 0; k < points; ++k) AddPoint(positions[k], static_cast<uint16_t>(k + 1));
  for (uint32_t k = 0; k < links; ++k) {
    const uint16_t from = in.Read<uint16_t>();
    const uint16_t to = in.Read<uint16_t>();
    AddLine(from, to);
  }
  return true;
}

// Renumbers the points by their place in points_, so ids held by callers may change: after
// deleting 2 from 1, 2, 3, the old 3 becomes 2. Links are pointers and survive this. The size
// check comes first, so a refusal changes nothing.
bool CameraFollowData::Encode(std::vector<uint8_t>& bytes) {
  if (points_.size() > kMaxPoints) {
    engine::LogError("camera path: " + std::to_string(points_.size()) + " points are more than the " +
                     std::to_string(kMaxPoints) + " ids a file can number");
    return false;
  }
  firstById_.clear();
  for (std::size_t k = 0; k < points_.size(); ++k) {
    points_[k]->Index = static_cast<uint16_t>(k + 1);
    firstById_.emplace(points_[k]->Index, points_[k].get());
  }
  bytes.clear();
  std::size_t links = 0;
  for (const auto& p : points_) links += p->NextPoints.size();
  // Two counts of 4 bytes, 8 per point and 4 per link: 3 points with 2 links take 40 bytes.
  bytes.reserve(8 + 8 * points_.size() + 4 * links);
  Write(bytes, static_cast<int32_t>(points_.size()));
  for (const auto& p : points_) {
    Write(bytes, p->Position.x);
    Write(bytes, p->Position.y);
  }
  Write(bytes, static_cast<int32_t>(links));
  // Just the forward links are written; on loading, addNext restores the backward ones.
  for (const auto& p : points_)
    for (const cpPoint* next : p->NextPoints) {
      Write(bytes, p->Index);
      Write(bytes, next->Index);
    }
  return true;
}

bool CameraFollowData::SaveData(const std::string& filepath) {
  std::ofstream file(filepath, std::ios::binary | std::ios::trunc);
  if (!file) {
    engine::LogError("camera path: cannot open " + filepath + " for writing");
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!Encode(bytes)) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check that follows also catches errors that appear at that
  // late stage.
  file.close();
  if (!file) {
    engine::LogError("camera path: writing " + filepath + " failed");
    return false;
  }
  return true;
}

// Index and points go together, as the index points into them. Pointers obtained earlier from
// getPoint are dangling after this.
void CameraFollowData::Clean() {
  firstById_.clear();
  points_.clear();
}

// Ids can repeat, so once the indexed point is gone the next one in order of adding takes its
// place, if there is one.
void CameraFollowData::IndexFirstOf(uint16_t id) {
  firstById_.erase(id);
  for (const auto& p : points_)
    if (p->Index == id) {
      firstById_.emplace(id, p.get());
      return;
    }
}

// With id 0 the new id is the greatest plus one, and gaps are not reused: 1, 2, 5 gives 6. A given
// id is taken as it is, even if already present. Returns 0 when no id is left.
uint16_t CameraFollowData::AddPoint(Vector2 pt, uint16_t id) {
  if (id == 0) {
    uint32_t greatest = 0;
    for (const auto& p : points_) greatest = std::max<uint32_t>(greatest, p->Index);
    if (greatest >= kMaxPoints) {
      engine::LogError("camera path: no point added, the greatest id is already " + std::to_string(greatest));
      return 0;
    }
    id = static_cast<uint16_t>(greatest + 1);
  }
  auto point = std::make_unique<cpPoint>();
  point->Position = pt;
  point->Index = id;
  // emplace leaves an existing entry alone, so a repeated id keeps resolving to the point added
  // first.
  firstById_.emplace(id, point.get());
  points_.push_back(std::move(point));
  return id;
}

void CameraFollowData::DelPoint(uint16_t id) {
  auto it = std::find_if(points_.begin(), points_.end(), [id](const auto& p) { return p->Index == id; });
  if (it == points_.end()) return;
  const cpPoint* gone = it->get();
  // Links are kept from both ends, but with repeated ids one end may miss: every list is swept.
  for (const auto& p : points_) {
    std::erase(p->NextPoints, gone);
    std::erase(p->PrevPoints, gone);
  }
  // Erasing destroys the point, so the link sweep must come before it. The index is rebuilt
  // afterwards, or it would find the same point again.
  points_.erase(it);
  IndexFirstOf(id);
}

void CameraFollowData::AddLine(uint16_t pID, uint16_t cID) {
  cpPoint* from = getPoint(pID);
  cpPoint* to = getPoint(cID);
  if (from && to) from->addNext(to);
}

void CameraFollowData::DelLine(uint16_t pID, uint16_t cID) {
  cpPoint* from = getPoint(pID);
  cpPoint* to = getPoint(cID);
  if (from && to) from->removeNext(to);
}

CameraFollowData::cpPoint* CameraFollowData::getPoint(uint16_t id) const {
  const auto it = firstById_.find(id);
  return it == firstById_.end() ? nullptr : it->second;
}

// The limit is squared, so points within about 0.00001 of pt match; 0 means none does.
uint16_t CameraFollowData::getPointID(Vector2 pt) const {
  for (const auto& p : points_)
    if ((p->Position - pt).sqrMagnitude() < 1e-10f) return p->Index;
  return 0;
}

uint16_t CameraFollowData::findNearestPos(Vector2 pos) const {
  uint16_t best = 0;
  float bestDistance = std::numeric_limits<float>::max();
  for (const auto& p : points_) {
    const float d = Vector2::Distance(p->Position, pos);
    if (d < bestDistance) bestDistance = d, best = p->Index;
  }
  return best;
}

// Once a point is chosen pos no longer matters here; resetCurrentPos is what moves the choice on.
// Returns null for an empty graph.
CameraFollowData::cpPoint* CameraFollowData::getCurrentPos(Vector2 pos) {
  cpPoint* current = currentPos_ != 0 ? getPoint(currentPos_) : nullptr;
  if (!current) {
    // None chosen yet, or the chosen one went with Clean, DelPoint or a renumbering.
    currentPos_ = findNearestPos(pos);
    current = getPoint(currentPos_);
  }
  return current;
}

// Moves by at most one link per call, to a strictly nearer neighbour. The choice thus follows the
// path instead of jumping to an unlinked branch that happens to pass closer.
void CameraFollowData::resetCurrentPos(Vector2 pos) {
  cpPoint* current = getCurrentPos(pos);
  if (!current) return;
  cpPoint* best = current;
  float bestDistance = Vector2::Distance(current->Position, pos);
  for (const auto* list : {&current->NextPoints, &current->PrevPoints})
    for (cpPoint* p : *list) {
      const float d = Vector2::Distance(p->Position, pos);
      if (d < bestDistance) bestDistance = d, best = p;
    }
  currentPos_ = best->Index;
}

CameraFollowData::cpPoint* CameraFollowData::getNearsetPrev(Vector2 pos) {
  cpPoint* current = getCurrentPos(pos);
  return current ? Nearest(current->PrevPoints, pos) : nullptr;
}

CameraFollowData::cpPoint* CameraFollowData::getNearsetNext(Vector2 pos) {
  cpPoint* current = getCurrentPos(pos);
  return current ? Nearest(current->NextPoints, pos) : nullptr;
}

// Steps the current point first, then looks at its neighbours. With one neighbour the result is
// the plain difference of positions, not normalised; with none, or an empty graph, it is zero.
Vector2 CameraFollowData::getCurrentDir(Vector2 pos) {
  resetCurrentPos(pos);
  const cpPoint* current = getCurrentPos(pos);
  if (!current) return Vector2::zero();
  const cpPoint* prev = getNearsetPrev(pos);
  const cpPoint* next = getNearsetNext(pos);
  const Vector2 c = current->Position;
  if (!prev && !next) return Vector2::zero();
  if (!prev) return next->Position - c;
  if (!next) return c - prev->Position;

  // Both unit vectors point away from C, so travel arrives along -d1 and leaves along d2.
  const Vector2 d1 = (prev->Position - c).normalized();
  const Vector2 d2 = (next->Position - c).normalized();
  const Vector2 a = c + d1 * 10.0f;
  const Vector2 b = c + d2 * 10.0f;
  // The centre of the circle through C, A and B.
  const float l = c.x, m = c.y, o = a.x, r = a.y, v = b.x, u = b.y;
  // Equal distance from C to A and from C to B gives two linear equations, solved by determinants.
  // With C at (0, 0), A at (-10, 0) and B at (0, 10), E is -400 and the centre (-5, 5).
  const float w = (m - r) * 2, s = (u - m) * 2, g = (v - l) * 2, h = (l - o) * 2;
  const float e = v * v + u * u - l * l - m * m, f = l * l + m * m - o * o - r * r;
  const float E = w * g - h * s;
  if (E == 0) return d2;  // C, A and B on one line
  const Vector2 centre{(w * e - f * s) / E, (f * g - h * e) / E};

  const float alpha = AngleBetween(a - centre, b - centre);
  const float beta = AngleBetween(c - centre, pos - centre);
  const float gamma = AngleBetween(a - centre, pos - centre);
  const float delta = AngleBetween(pos - centre, b - centre);
  // Within the arc the direction turns from arriving to leaving by the share of the angle passed.
  // In that example, pos at C gives gamma 90 of alpha 180, hence (0.5, 0.5). Beyond the arc the
  // direction of the nearer end applies.
  if (beta <= alpha * 0.5f) return Vector2::Lerp(-d1, d2, engine::Mathf::Clamp01(gamma / alpha));
  return gamma < delta ? -d1 : d2;
}

}  // namespace editors
