/*
 * Builds small clips in memory and checks how their packed keys become positions, rotations and
 * scales. A clip asset goes through Create, which checks its invariants, then through InitDataAll
 * or repeated InitDataUpdate calls, which build the table from frame to key. An AnimationStateEx
 * then samples the clip by bone name and time. The decoding tests call the static functions
 * directly and need no engine; the others use a fixture that holds one. Refused clips and bad JSON
 * are checked by their logged errors or error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ClipFixtures.h"
#include "animation/AnimationClipEx.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationStateEx.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

using engine::Quaternion;
using engine::Vector3;
using namespace animtest;

namespace {

class CompressedClipTest : public ::testing::Test {
 protected:
  // Tests compare exact error counts, so each has to start from zero.
  void SetUp() override { engine::ResetLogCounts(); }
  // A state that samples `clip` outside any player.
  AnimationStateEx StateOf(AnimationClipEx* clip) { return AnimationStateEx("s", clip, nullptr); }
  engine::Engine engine;
};

// One bone, one position curve with keys at the given frames; key j has x code `codes[j]`.
CompressedClipAsset KeyedClip(std::vector<uint16_t> frames, std::vector<uint16_t> xCodes, int frameCount,
                              float length) {
  // The box is left at its defaults, which the expected values take to start at 0 with size 1:
  // code 32768 decodes to 32768 / 65536 = 0.5.
  CompressedClipAsset c;
  c.BoneNames = {"b"};
  c.FrameCount = frameCount;
  c.Length = length;
  PositionCurve p;
  p.FrameIndex = std::move(frames);
  for (uint16_t x : xCodes) p.Value.insert(p.Value.end(), {x, 0, 0});
  c.PositionCurves = {p};
  c.PositionBoneIndex = {0};
  // -1 means that the bone has no curve of this kind.
  c.RotationBoneIndex = {-1};
  c.ScaleBoneIndex = {-1};
  return c;
}

TEST(CompressedClipTestClipDecoding, ScaleCodesSpanMinusTwoToFour) {
  struct Case {
    uint16_t code;
    float scale;
  } cases[] = {{0, -2.0f}, {21845, 0.0f}, {65535, 4.0f}};
  // The scale is -2 + 6 * code / 65535, so 21845, a third of the range, gives exactly 0.
  for (const Case& c : cases) EXPECT_NEAR(AnimationClipEx::UnCompressScale(c.code), c.scale, 1e-6f) << c.code;
}

TEST(CompressedClipTestClipDecoding, PositionDividesBy65536SoTheTopCodeStaysBelowTheBox) {
  PositionCurve p;
  p.FrameIndex = {0};
  p.Value = {65535, 0, 32768};
  p.MinValue = {0, 2, -1};
  p.MinMaxRange = {1, 1, 4};
  // Each axis is min + range * code / 65536; for z that is -1 + 4 * 32768 / 65536 = 1.
  Vector3 v = AnimationClipEx::UnCompressPosition(p, 0);
  EXPECT_FLOAT_EQ(v.x, 65535.0f / 65536.0f);
  EXPECT_LT(v.x, 1.0f);
  EXPECT_FLOAT_EQ(v.y, 2.0f);
  EXPECT_FLOAT_EQ(v.z, 1.0f);
}

TEST(CompressedClipTestClipDecoding, RotationHalvesAreUnsigned) {
  struct Case {
    uint32_t a, b;
    Quaternion q;
  } cases[] = {
      {0x80008000u, 0x80008000u, {0, 0, 0, 0}},
      {0u, 0u, {-1, -1, -1, -1}},
      // Top bit set: the high half is read as 65535, not sign-extended.
      {0xFFFF0000u, 0x00008000u, {-1, 65535.0f / 32768.0f - 1, 0, -1}},
  };
  for (const Case& c : cases) {
    // Each 16-bit half becomes half / 32768 - 1, with x and z from the low halves of the two ints
    // and y and w from the high ones. In the last case a's high half 0xFFFF gives y = 0.99997;
    // sign-extended it would be -1 and give about -1.00003.
    Quaternion q = AnimationClipEx::UnCompressQuaternion(static_cast<int32_t>(c.a), static_cast<int32_t>(c.b));
    EXPECT_FLOAT_EQ(q.x, c.q.x);
    EXPECT_FLOAT_EQ(q.y, c.q.y);
    EXPECT_FLOAT_EQ(q.z, c.q.z);
    EXPECT_FLOAT_EQ(q.w, c.q.w);
  }
  EXPECT_GT(AnimationClipEx::UnCompressQuaternion(static_cast<int32_t>(0xFFFF0000u), 0).y, 0.99f);
}

TEST(CompressedClipTestClipDecoding, HermiteLerpIsTheCubicThroughItsControlPoints) {
  Vector3 a{0, 0, 0}, b{4, 0, 0}, p1{0, 4, 0}, p2{4, 4, 0};
  Vector3 mid = AnimationClipEx::HermiteLerp(a, b, p1, p2, 0.5f);
  // At 0.5 the x of p2 adds 3 * 0.25 * 0.5 * 4 = 1.5 and that of b adds 0.125 * 4 = 0.5.
  EXPECT_FLOAT_EQ(mid.x, 2.0f);
  EXPECT_FLOAT_EQ(mid.y, 3.0f);  // 3 * 0.25 * 0.5 * 4 * 2
  EXPECT_FLOAT_EQ(AnimationClipEx::HermiteLerp(a, b, p1, p2, 1.0f).x, 4.0f);
  Quaternion qa = Quaternion::identity(), qb = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(AnimationClipEx::HermiteLerp(qa, qb, qa, qb, 0.0f) == qa);
  EXPECT_TRUE(AnimationClipEx::HermiteLerp(qa, qb, qa, qb, 1.0f) == qb);
}

TEST_F(CompressedClipTest, KeysAtZeroTenTwentyMapTheirFrames) {
  AnimationClipEx* clip = Ready(KeyedClip({0, 10, 20}, {0, 32768, 65535}, 21, 2.0f));
  // The table gives, for each frame, the last key at or before it, so frames 10 to 19 map to key
  // 1. With 0.1 s per frame, the sample at 0.5 s below falls on frame 5, halfway from 0 to 0.5.
  const auto& table = clip->PositionCurves[0].RealFremeIndexCache;
  ASSERT_EQ(table.size(), 21u);
  for (int f = 0; f < 21; ++f) EXPECT_EQ(table[static_cast<std::size_t>(f)], f < 10 ? 0 : (f < 20 ? 1 : 2)) << f;

  AnimationStateEx s = StateOf(clip);
  BoneSample out;
  ASSERT_TRUE(s.Sample("b", clip->Length, out));
  EXPECT_FLOAT_EQ(out.position.x, 65535.0f / 65536.0f);  // key 2
  ASSERT_TRUE(s.Sample("b", 0.5f, out));                 // halfway between keys 0 and 1
  EXPECT_NEAR(out.position.x, 0.25f, 1e-4f);
}

TEST_F(CompressedClipTest, OneKeyLateInTheClipHoldsEverywhere) {
  AnimationClipEx* clip = Ready(KeyedClip({5}, {32768}, 30, 1.0f));
  // Frames 0 to 4 have no key at or before them and still must map to key 0, or sampling early in
  // the clip would have nothing to read.
  for (uint16_t k : clip->PositionCurves[0].RealFremeIndexCache) EXPECT_EQ(k, 0);
  AnimationStateEx s = StateOf(clip);
  for (float t : {0.0f, 0.1f, 0.5f, 1.0f}) {
    BoneSample out;
    ASSERT_TRUE(s.Sample("b", t, out));
    EXPECT_FLOAT_EQ(out.position.x, 0.5f) << t;
  }
}

TEST_F(CompressedClipTest, InitDataUpdateBuildsOneBoneIndexPerStep) {
  CompressedClipAsset data = PoseClip({"a", "b", "c"}, {1, 0, 0});
  AnimationClipEx* clip = AnimationClipEx::Create(data);
  // Each call builds the tables of one bone index, and the call that finishes the last one already
  // returns true. With three bones the answers are false, false, true, and any later call returns
  // true without advancing the counter.
  EXPECT_FALSE(clip->InitDataUpdate());
  EXPECT_FALSE(clip->PositionCurves[0].RealFremeIndexCache.empty());
  EXPECT_TRUE(clip->PositionCurves[2].RealFremeIndexCache.empty());
  EXPECT_FALSE(clip->InitDataUpdate());
  EXPECT_TRUE(clip->InitDataUpdate());
  EXPECT_TRUE(clip->InitDataUpdate());
  EXPECT_EQ(clip->InitFrameCountValue(), 3);  // the last call did no further work
  EXPECT_FALSE(clip->PositionCurves[2].RealFremeIndexCache.empty());

  AnimationClipEx* all = AnimationClipEx::Create(data);
  all->InitDataAll();
  EXPECT_TRUE(all->IsInit);
  EXPECT_EQ(all->InitFrameCountValue(), 3);
  EXPECT_EQ(all->PositionCurves[1].RealFremeIndexCache.size(), 31u);
}

TEST_F(CompressedClipTest, DecodedKeyCacheGivesTheSameValuesInAnyOrder) {
  AnimationClipEx* clip = Ready(KeyedClip({0, 3, 7, 12, 20}, {0, 40000, 10000, 65535, 20000}, 21, 2.0f));
  AnimationStateEx cached = StateOf(clip);
  // The times jump back and forth and repeat, so keys kept from an earlier sample must be replaced
  // when the interval changes. A new state has no such keys and serves as the reference.
  for (float t : {0.0f, 0.25f, 0.35f, 0.75f, 1.3f, 1.99f, 2.0f, 0.1f, 1.25f, 0.35f, 0.0f}) {
    AnimationStateEx fresh = StateOf(clip);
    BoneSample a, b;
    ASSERT_TRUE(cached.Sample("b", t, a));
    ASSERT_TRUE(fresh.Sample("b", t, b));
    EXPECT_FLOAT_EQ(a.position.x, b.position.x) << t;
  }
}

TEST_F(CompressedClipTest, ABoneOutsideTheClipOrTimeOutsideTheFramesSamplesNothing) {
  AnimationStateEx s = StateOf(Ready(KeyedClip({0, 20}, {0, 65535}, 21, 2.0f)));
  BoneSample out;
  EXPECT_FALSE(s.Sample("other", 0.5f, out));
  EXPECT_FALSE(s.Sample("b", 2.5f, out));
  EXPECT_FALSE(s.Sample("b", -1.0f, out));
  // Converting NaN or 1e30 to an int is undefined in C++, so these times have to be refused before
  // a frame number is made from them.
  EXPECT_FALSE(s.Sample("b", std::nanf(""), out));
  EXPECT_FALSE(s.Sample("b", 1e30f, out));
}

// The stored invariants are checked when the clip is enabled; a clip that breaks one is refused.
TEST_F(CompressedClipTest, BrokenInvariantsRefuseTheClipWithAnError) {
  auto base = [] { return KeyedClip({0, 10, 20}, {0, 1, 2}, 21, 2.0f); };
  struct Case {
    const char* what;
    std::function<void(CompressedClipAsset&)> breakIt;
  } cases[] = {
      {"keys out of order", [](CompressedClipAsset& c) { c.PositionCurves[0].FrameIndex = {0, 20, 10}; }},
      {"repeated key frame", [](CompressedClipAsset& c) { c.PositionCurves[0].FrameIndex = {0, 10, 10}; }},
      {"key beyond the frames", [](CompressedClipAsset& c) { c.PositionCurves[0].FrameIndex = {0, 10, 21}; }},
      {"short position values", [](CompressedClipAsset& c) { c.PositionCurves[0].Value.pop_back(); }},
      {"short rotation values",
       [](CompressedClipAsset& c) {
         RotationCurve r;
         r.FrameIndex = {0, 5};
         // A rotation key takes two ints, so two keys need four values.
         r.Value = {0, 0, 0};
         c.RotationCurves = {r};
         c.RotationBoneIndex = {0};
       }},
      {"long scale values",
       [](CompressedClipAsset& c) {
         ScaleCurve s;
         s.FrameIndex = {0};
         // A scale key takes one code, so one key with two is refused, even though ScaleBoneIndex
         // stays -1 and no bone uses the curve.
         s.Value = {1, 2};
         c.ScaleCurves = {s};
       }},
      {"bone index per bone", [](CompressedClipAsset& c) { c.RotationBoneIndex = {-1, -1}; }},
      {"cross-fade flag per bone", [](CompressedClipAsset& c) { c.IsCrossFade = {true, false}; }},
      {"no frames", [](CompressedClipAsset& c) { c.FrameCount = 0; }},
      {"too many frames", [](CompressedClipAsset& c) { c.FrameCount = 1 << 30; }},
      {"negative length", [](CompressedClipAsset& c) { c.Length = -1; }},
      {"endless length", [](CompressedClipAsset& c) { c.Length = INFINITY; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Create must log exactly one error for each case, so the count starts again here.
    engine::ResetLogCounts();
    CompressedClipAsset data = base();
    c.breakIt(data);
    AnimationClipEx* clip = AnimationClipEx::Create(data, "bad");
    EXPECT_FALSE(clip->IsValid());
    EXPECT_EQ(engine::GetLogCounts().errors, 1);
    EXPECT_TRUE(clip->InitDataUpdate());  // nothing to build: a loader queue moves on
    BoneSample out;
    AnimationStateEx s = StateOf(clip);
    EXPECT_FALSE(s.Sample("b", 0.5f, out));

    engine::GameObject* go = engine::GameObject::Create("r");
    auto* anim = go->AddComponent<AnimationEx>();
    anim->AddClip(clip, "bad");
    EXPECT_EQ(anim->Item("bad"), nullptr);
    // Adding the refused clip logs a second error and leaves the player without that name.
    EXPECT_EQ(engine::GetLogCounts().errors, 2);
  }
}

TEST_F(CompressedClipTest, AKeylessCurveCountsAsAbsent) {
  CompressedClipAsset data = KeyedClip({0, 20}, {0, 65535}, 21, 2.0f);
  RotationCurve empty;  // no keys
  data.RotationCurves = {empty};
  // The bone does point at the keyless curve, yet the clip stays valid and the sample simply
  // reports no rotation.
  data.RotationBoneIndex = {0};
  AnimationClipEx* clip = Ready(data);
  ASSERT_TRUE(clip->IsValid());
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
  AnimationStateEx s = StateOf(clip);
  BoneSample out;
  ASSERT_TRUE(s.Sample("b", 1.0f, out));
  EXPECT_TRUE(out.hasPosition);
  EXPECT_FALSE(out.hasRotation);
}

TEST_F(CompressedClipTest, AOneFrameClipIsAStillPose) {
  AnimationClipEx* clip = Ready(KeyedClip({0}, {32768}, 1, 0.0f));
  ASSERT_TRUE(clip->IsValid());
  // PerFrameTime is the length divided by the steps between frames, and one frame has none, so a
  // plain division would be 0 / 0. Here even 3 s samples the pose, while longer clips give nothing
  // past their last frame.
  EXPECT_TRUE(std::isfinite(clip->PerFrameTime));
  AnimationStateEx s = StateOf(clip);
  for (float t : {0.0f, 0.5f, 3.0f}) {
    BoneSample out;
    ASSERT_TRUE(s.Sample("b", t, out));
    EXPECT_FLOAT_EQ(out.position.x, 0.5f);
  }
}

TEST_F(CompressedClipTest, JsonFormReadsEveryField) {
  const std::string text = R"({"fields": {
    "BoneNames": ["hips", "spine"],
    "PositionCurves": [{"FrameIndex": [0, 10], "Value": [0, 0, 0, 65535, 0, 0],
                        "MinValue": [1, 2, 3], "MinMaxRange": [2, 1, 1]}],
    "RotationCurves": [{"FrameIndex": [0], "Value": [2147516416, -2147450880]}],
    "ScaleCurves": [{"FrameIndex": [0], "Value": [21845]}],
    "PositionBoneIndex": [0, -1], "RotationBoneIndex": [-1, 0], "ScaleBoneIndex": [0, -1],
    "IsCrossFade": [true, false], "Length": 1.0, "FrameCount": 11}})";
  std::string error;
  auto data = CompressedClipAsset::FromJson(text, error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->BoneNames[1], "spine");
  EXPECT_FLOAT_EQ(data->PositionCurves[0].MinValue.z, 3.0f);
  // The JSON may write the packed bits as an unsigned or a signed number: 2147516416 and
  // -2147450880 are both 0x80008000.
  EXPECT_EQ(data->RotationCurves[0].Value[0], static_cast<int32_t>(0x80008000u));
  EXPECT_EQ(data->RotationBoneIndex[1], 0);
  EXPECT_EQ(data->IsCrossFade, (std::vector<bool>{true, false}));
  EXPECT_EQ(data->FrameCount, 11);
  EXPECT_TRUE(data->Validate(error)) << error;

  // The load context only views these bytes through a span, so the string must outlive the load
  // call.
  const std::string bytes = text;
  engine::AssetLoadContext ctx{"assets/role/run.asset",
                               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                               nullptr};
  engine::Object* asset = LoadAnimationClipExAsset(ctx, error);
  ASSERT_NE(asset, nullptr) << error;
  auto* clip = asset->As<AnimationClipEx>();
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->IsValid());
  // Eleven frames make ten steps, so 1 s gives 0.1 s each.
  EXPECT_FLOAT_EQ(clip->PerFrameTime, 0.1f);
}

TEST_F(CompressedClipTest, BadJsonGivesNoClipAndSaysWhy) {
  struct Case {
    const char* text;
    const char* mentions;
  } cases[] = {
      {"{not json", "JSON"},
      {"[1, 2]", "object"},
      {R"({"BoneNames": "hips"})", "BoneNames"},
      {R"({"PositionCurves": [{"FrameIndex": [0], "Value": [70000, 0, 0]}]})", "Value"},
      {R"({"ScaleCurves": [{"FrameIndex": [-1], "Value": [0]}]})", "FrameIndex"},
      {R"({"PositionBoneIndex": [40000]})", "PositionBoneIndex"},
      {R"({"FrameCount": 1.5})", "FrameCount"},
      {R"({"PositionCurves": [{"FrameIndex": [0], "Value": [0, 0, 0], "MinValue": [1, 2]}]})", "MinValue"},
  };
  // Numbers must fit their field's type: 70000 is too large for uint16_t, -1 is negative, 40000 is
  // above the int16_t limit of 32767 and 1.5 is no integer. The error has to name the field at
  // fault.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(CompressedClipAsset::FromJson(std::string(c.text), error)) << c.text;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << " -> " << error;
  }
  // Well-formed but broken: the loader refuses it as well.
  const std::string broken = R"({"BoneNames": ["a"], "FrameCount": 0, "Length": 1})";
  engine::AssetLoadContext ctx{"assets/x.asset",
                               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(broken.data()), broken.size()),
                               nullptr};
  std::string error;
  EXPECT_EQ(LoadAnimationClipExAsset(ctx, error), nullptr);
  EXPECT_NE(error.find("frame count"), std::string::npos) << error;
}

}  // namespace
