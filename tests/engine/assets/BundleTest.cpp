/*
 * Checks how bundles are packed, opened, searched, loaded from and closed. Some tests open the
 * sample package made by the build; others pack a bundle with BundleWriter and open it from memory
 * or from a scratch file. Each test creates its Engine first, before it opens a bundle. Many
 * refusals are checked both by a null result and by the number of logged errors, so ResetLogCounts
 * has to run just before the calls being counted.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/AssetTestUtil.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/files/File.h"

using namespace engine;
using assettest::PackageDir;

namespace {

std::string Pkg(const char* rel) { return PackageDir() + "/" + rel; }

// EXPECT is used because a fatal ASSERT cannot appear in a function that returns a value. If
// packing fails, the test is marked failed but goes on with empty bytes.
std::vector<uint8_t> BuildOrDie(const BundleWriter& w) {
  std::string error;
  auto bytes = w.Build(error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

std::string WriteTemp(const std::filesystem::path& dir, const char* name, const std::vector<uint8_t>& bytes) {
  std::string path = (dir / name).string();
  File::WriteAllBytes(path, bytes);
  return path;
}

}  // namespace

TEST(BundleTest, PackedSampleOpensWithAssetsInManifestOrder) {
  Engine e(assettest::PackageConfig());
  Bundle* common = Bundle::LoadFromFile(Pkg("ui/common.bytes"));
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(common->bundleName(), "ui/common.bytes");
  EXPECT_EQ(common->GetAllAssetNames(), (std::vector<std::string>{"assets/ui/panel.prefab", "assets/sound/click.wav",
                                                                 "assets/sound/skill.wav", "assets/sound/bgm_field.ogg"}));

  auto* panel = common->LoadAsset<GameObject>("assets/ui/panel.prefab");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "Panel");
  EXPECT_EQ(panel->layer(), 5);
  EXPECT_FALSE(panel->scene() && panel->scene()->isLoaded());  // a template is in no loaded scene
  EXPECT_EQ(panel->transform()->childCount(), 2);
  EXPECT_FALSE(panel->transform()->GetChild(1)->gameObject()->activeSelf());
  // The template is loaded but was never instantiated, so a search by name must not see it.
  EXPECT_EQ(GameObject::Find("Panel"), nullptr);

  auto* click = common->LoadAsset<AudioClip>("click");  // file name without extension
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->samples(), 800);
  EXPECT_EQ(click->frequency(), 8000);
  EXPECT_EQ(click->channels(), 1);
  EXPECT_FLOAT_EQ(click->length(), 0.1f);
  EXPECT_EQ(common->LoadAsset("CLICK.WAV"), click);  // same object, names ignore case

  Bundle* hello = Bundle::LoadFromFile(Pkg("config/hello.bytes"));
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(hello->GetAllAssetNames(), (std::vector<std::string>{"assets/config/hello.txt"}));
  auto* text = hello->LoadAsset<TextAsset>(hello->GetAllAssetNames().front());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "Hello from the sample package.\r\nSecond line.\r\n");
  EXPECT_EQ(text->name(), "hello");

  Bundle* data = Bundle::LoadFromFile(Pkg("config/data.bytes"));
  ASSERT_NE(data, nullptr);
  auto* bytes = data->LoadAsset<TextAsset>("data.bytes");
  ASSERT_NE(bytes, nullptr);
  // The zero in the middle shows that the content is kept by length and does not end there like a
  // C string.
  EXPECT_EQ(bytes->bytes(), (Bytes{1, 2, 3, 0, 0xFF}));
  // The common, hello and data bundles are all still open; loading assets from them does not
  // change the count.
  EXPECT_EQ(Bundle::OpenCount(), 3u);
  EXPECT_EQ(data->LoadAsset<AudioClip>("data.bytes"), nullptr);  // wrong kind
}

TEST(BundleTest, ASecondOpenOfTheSameFileIsRefused) {
  Engine e(assettest::PackageConfig());
  Bundle* first = Bundle::LoadFromFile(Pkg("config/hello.bytes"));
  ASSERT_NE(first, nullptr);
  std::vector<std::string> errors;
  e.logMessageReceived += [&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Error) errors.push_back(m);
  };
  // Both spellings lead to the file that is already open: one goes through a parent directory, the
  // other uses the ! form after the data path. Comparing the path text alone would let them
  // through.
  EXPECT_EQ(Bundle::LoadFromFile(Pkg("config/../config/hello.bytes")), nullptr);
  EXPECT_EQ(Bundle::LoadFromFile(e.profile.dataPath + "!assets/config/hello.bytes"), nullptr);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("bundle already loaded"), std::string::npos);
  EXPECT_EQ(Bundle::OpenCount(), 1u);
  first->Unload(false);
  EXPECT_NE(Bundle::LoadFromFile(Pkg("config/hello.bytes")), nullptr);  // free again
}

TEST(BundleTest, UnloadTrueDestroysLoadedAssetsAndFalseKeepsThem) {
  Engine e(assettest::PackageConfig());
  // The pass that destroys the assets comes first. The second pass opens the same file again,
  // which works only because Unload released it.
  for (bool all : {true, false}) {
    Bundle* b = Bundle::LoadFromFile(Pkg("ui/common.bytes"));
    ASSERT_NE(b, nullptr);
    // A Ref reads as null once its object is destroyed, so it can still be checked after Unload,
    // when the raw pointer b no longer can be used.
    Ref<Bundle> bundle(b);
    Ref<Object> clip(b->LoadAsset("click"));
    Ref<GameObject> panel(b->LoadAsset<GameObject>("panel"));
    ASSERT_TRUE(clip && panel);
    std::size_t live = e.LiveObjectCount();
    b->Unload(all);
    EXPECT_EQ(bundle, nullptr);
    EXPECT_EQ(Bundle::OpenCount(), 0u);
    if (all) {
      EXPECT_EQ(clip, nullptr);
      EXPECT_EQ(panel, nullptr);
      // The bundle, the clip and the panel are already three objects, and the panel's children add
      // more, so the count must fall by more than 2.
      EXPECT_LT(e.LiveObjectCount(), live - 2);
    } else {
      EXPECT_NE(clip, nullptr);
      EXPECT_NE(panel, nullptr);
      EXPECT_EQ(panel->transform()->childCount(), 2);
    }
  }
}

TEST(BundleTest, TruncatedOrMalformedBundlesAreRefusedWithAnError) {
  Engine e;
  auto dir = assettest::TempDir("bad");
  BundleWriter good("good.bytes");
  good.AddAsset("a.txt", std::string(5000, 'a'));
  // The first two cases cut this valid file, so only the missing bytes can cause their refusal.
  std::vector<uint8_t> whole = BuildOrDie(good);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The cases after the empty one are complete archives with a missing or bad manifest.
  // WithoutManifest keeps the writer from adding its own bundle.json, so the raw entry is the only
  // one. The last two use format 1, so that their asset lists and not the format are what gets
  // refused.
  std::vector<Case> cases = {
      {"cut in half", {whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)}},
      {"last byte missing", {whole.begin(), whole.end() - 1}},
      {"not a zip", {'h', 'e', 'l', 'l', 'o'}},
      {"empty", {}},
      {"no manifest", BuildOrDie(BundleWriter("x").AddRawEntry("assets/a.txt", "a").WithoutManifest())},
      {"manifest not JSON", BuildOrDie(BundleWriter("x").WithoutManifest().AddRawEntry("bundle.json", "{oops"))},
      {"manifest of another format",
       BuildOrDie(BundleWriter("x").WithoutManifest().AddRawEntry("bundle.json", R"({"format": 2, "name": "x"})"))},
      {"manifest lists a missing asset",
       BuildOrDie(BundleWriter("x").WithoutManifest().AddRawEntry(
           "bundle.json", R"({"format": 1, "name": "x", "assets": ["assets/gone.txt"]})"))},
      {"manifest with a number for a name",
       BuildOrDie(BundleWriter("x").WithoutManifest().AddRawEntry(
           "bundle.json", R"({"format": 1, "name": "x", "assets": [7]})"))},
  };
  for (const Case& c : cases) {
    ResetLogCounts();
    EXPECT_EQ(Bundle::LoadFromFile(WriteTemp(dir, "b.bytes", c.bytes)), nullptr) << c.what;
    EXPECT_EQ(Bundle::LoadFromMemory(c.bytes), nullptr) << c.what;
    // One error comes from the file and one from memory. A second message for the same failure
    // would break the count.
    EXPECT_EQ(GetLogCounts().errors, 2) << c.what;
  }
  EXPECT_EQ(Bundle::OpenCount(), 0u);
  EXPECT_EQ(Bundle::LoadFromFile((dir / "missing.bytes").string()), nullptr);
  std::filesystem::remove_all(dir);
}

TEST(BundleTest, NamesResolveByFullNameOrUniqueFileName) {
  Engine e;
  BundleWriter w("shared.bytes");
  w.AddAsset("UI/One/Icon.txt", "one").AddAsset("ui/two/icon.txt", "two").AddAsset("ui/two/Logo.json", "{}");
  w.AddAsset("docs/readme", "r");  // without an extension: its file name is one form, not two
  Bundle* b = Bundle::LoadFromMemory(BuildOrDie(w));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetAllAssetNames().front(), "assets/ui/one/icon.txt");  // stored lower-case
  struct Case {
    const char* name;
    const char* text;  // null: not found
  } cases[] = {
      {"assets/ui/one/icon.txt", "one"}, {"ASSETS/UI/ONE/ICON.TXT", "one"}, {"assets/ui/two/icon", "two"},
      {"ui/two/icon.txt", "two"},        {"logo", "{}"},                    {"logo.json", "{}"},
      {"icon", nullptr},                 {"icon.txt", nullptr},             {"nothing", nullptr},
      {"readme", "r"},                   {"docs/readme", "r"},
  };
  // Both icon and icon.txt match two assets, so they find nothing instead of the first one, while
  // assets/ui/two/icon is unique. The assets/ prefix and the extension may be left out as long as
  // one asset remains.
  for (const Case& c : cases) {
    auto* t = b->LoadAsset<TextAsset>(c.name);
    if (!c.text) {
      EXPECT_EQ(t, nullptr) << c.name;
    } else {
      ASSERT_NE(t, nullptr) << c.name;
      EXPECT_EQ(t->text(), c.text) << c.name;
    }
  }
  EXPECT_EQ(b->LoadAllAssets().size(), 4u);
}

TEST(BundleTest, UnknownKindsLoadAsBytesWithAWarning) {
  Engine e;
  Bundle* b = Bundle::LoadFromMemory(BuildOrDie(BundleWriter("k.bytes").AddAsset("map/walk.nav", "\x01\x02")));
  ASSERT_NE(b, nullptr);
  ResetLogCounts();
  auto* t = b->LoadAsset<TextAsset>("walk");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->bytes().size(), 2u);
  EXPECT_EQ(GetLogCounts().warnings, 1);
}

TEST(BundleTest, AsynchronousOpenAndLoadFinishInALaterFrame) {
  Engine e(assettest::PackageConfig());
  Player player(e);
  // Operations started from here take two frames: the first Step leaves the open pending and the
  // second finishes it.
  AsyncOperation::set_latencyFrames(2);
  auto open = Bundle::LoadFromFileAsync(Pkg("config/hello.bytes"));
  // The file counts as taken from the moment the asynchronous open starts, so a plain open is
  // refused before any frame has run.
  ResetLogCounts();
  EXPECT_EQ(Bundle::LoadFromFile(Pkg("config/hello.bytes")), nullptr);  // still opening
  EXPECT_EQ(GetLogCounts().errors, 1);
  int completions = 0;
  open->completed += [&] { ++completions; };
  EXPECT_FALSE(open->isDone());
  player.Step(0.02);
  EXPECT_FALSE(open->isDone());
  EXPECT_GT(open->progress(), 0.f);
  // A pending operation reports at most 0.9, and 1 only when done. The small term allows for float
  // rounding.
  EXPECT_LT(open->progress(), 0.9f + 1e-6f);
  player.Step(0.02);
  ASSERT_TRUE(open->isDone());
  EXPECT_EQ(open->progress(), 1.f);
  EXPECT_EQ(completions, 1);
  Bundle* b = open->assetBundle.get();
  ASSERT_NE(b, nullptr);

  AsyncOperation::set_latencyFrames(1);
  auto load = b->LoadAssetAsync("hello");
  EXPECT_EQ(load->asset, nullptr);
  player.Step(0.02);
  ASSERT_TRUE(load->isDone());
  ASSERT_NE(load->asset, nullptr);
  EXPECT_TRUE(load->asset->Is<TextAsset>());
  // The handler was added to the open operation alone, so finishing the load must not raise the
  // count.
  EXPECT_EQ(completions, 1);
}

TEST(BundleTest, UnknownComponentTypesInATemplateAreSkippedWithAnError) {
  Engine e;
  BundleWriter w("ui/win.bytes");
  // The two templates fail differently: an unknown component type is dropped and the object still
  // loads, but a child whose name is a number refuses the whole template.
  w.AddAsset("ui/win.prefab", R"({"name": "Win", "components": [{"type": "NoSuchType"}]})")
      .AddAsset("ui/broken.prefab", R"({"name": "Broken", "children": [{"name": 7}]})");
  Bundle* b = Bundle::LoadFromMemory(BuildOrDie(w));
  ASSERT_NE(b, nullptr);
  std::size_t live = e.LiveObjectCount();
  ResetLogCounts();
  auto* win = b->LoadAsset<GameObject>("win");
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(GetLogCounts().errors, 1);
  EXPECT_EQ(win->components().size(), 1u);  // the transform
  // Measured again because win added objects that stay loaded.
  live = e.LiveObjectCount();
  EXPECT_EQ(b->LoadAsset("broken"), nullptr);  // malformed: refused, nothing left behind
  EXPECT_EQ(e.LiveObjectCount(), live);
}

// A component that names another template.
class TemplateLink : public Behaviour {
  MM_OBJECT(TemplateLink, Behaviour)
 public:
  // Filled from a JSON value such as {"asset": "pong.prefab"}, so loading one template can start
  // the load of another before the first is finished.
  Ref<GameObject> target;
};

TEST(BundleTest, ATemplateThatRefersToItselfOrAnotherLoadingOneIsNotRecursed) {
  Engine e;
  // A static initializer runs once per process, so the field is declared once even when the test
  // is repeated. The declared name has to match the key under fields in the JSON.
  static const bool declared = [] {
    Reflect<TemplateLink>().Field("target", &TemplateLink::target);
    return true;
  }();
  (void)declared;
  BundleWriter w("ui/loop.bytes");
  w.AddAsset("ui/self.prefab", R"({"name": "Self", "components": [
        {"type": "TemplateLink", "fields": {"target": {"asset": "self.prefab"}}}]})")
      .AddAsset("ui/ping.prefab", R"({"name": "Ping", "components": [
        {"type": "TemplateLink", "fields": {"target": {"asset": "pong.prefab"}}}]})")
      .AddAsset("ui/pong.prefab", R"({"name": "Pong", "components": [
        {"type": "TemplateLink", "fields": {"target": {"asset": "ping.prefab"}}}]})");
  Bundle* b = Bundle::LoadFromMemory(BuildOrDie(w));
  ASSERT_NE(b, nullptr);
  // While self loads, its reference to itself is refused. While ping loads, it loads pong, which
  // asks for the unfinished ping, and only that inner reference is refused. Either way one error
  // is logged and the outer template still loads.
  for (const char* name : {"self", "ping"}) {
    ResetLogCounts();
    EXPECT_NE(b->LoadAsset<GameObject>(name), nullptr) << name;
    EXPECT_EQ(GetLogCounts().errors, 1) << name;  // the refused reference
  }
  // Ping loaded pong on the way, whose reference back to ping was the one refused.
  auto* pong = b->LoadAsset<GameObject>("pong");
  ASSERT_NE(pong, nullptr);
  EXPECT_EQ(pong->GetComponent<TemplateLink>()->target.get(), nullptr);
  // Once loaded, each comes back as it is, without a new error.
  ResetLogCounts();
  EXPECT_NE(b->LoadAsset<GameObject>("pong"), nullptr);
  EXPECT_NE(b->LoadAsset<GameObject>("self"), nullptr);
  EXPECT_EQ(GetLogCounts().errors, 0);
}

TEST(BundleTest, ResourcesLoadReadsTheBuiltinBundle) {
  Engine e(assettest::PackageConfig());
  auto* readme = Resources::Load<TextAsset>("readme");
  ASSERT_NE(readme, nullptr);
  EXPECT_EQ(readme->text(), "Built-in assets of the package.\n");
  EXPECT_EQ(Resources::Load("builtin/readme"), readme);
  // Watches the object through the unload, since the raw readme pointer cannot be used to tell
  // whether it is gone.
  Ref<TextAsset> ref(readme);
  Resources::UnloadAsset(readme);
  EXPECT_EQ(ref, nullptr);
  EXPECT_NE(Resources::Load("readme"), nullptr);  // loaded afresh
  auto op = Resources::UnloadUnusedAssets();
  EXPECT_EQ(Resources::unloadUnusedAssetsCalls(), 1);
  EXPECT_NE(op, nullptr);
}

namespace {
class QuestTable : public ScriptableObject {
  MM_OBJECT(QuestTable, ScriptableObject)
 public:
  int count = 0;
  std::string title;
  Ref<TextAsset> notes;
  // The value -1 means OnEnable has not run. A 0 after loading would mean it ran before the fields
  // were filled; the test expects the 3 from the JSON.
  int enabledWithCount = -1;
  void OnEnable() override { enabledWithCount = count; }
};
}  // namespace

TEST(BundleTest, DataAssetsGetTheirFieldsBeforeOnEnable) {
  Engine e;
  // Both the fields and the class are registered, because the type in the JSON is only a name that
  // has to lead to a class.
  static bool declared = [] {
    Reflect<QuestTable>().Field("count", &QuestTable::count).Field("title", &QuestTable::title).Field("notes", &QuestTable::notes);
    RegisterDataAssetClass<QuestTable>();
    return true;
  }();
  (void)declared;
  BundleWriter w("data.bytes");
  w.AddAsset("data/notes.txt", "n")
      .AddAsset("data/quests.asset",
                R"({"type": "QuestTable", "fields": {"count": 3, "title": "Q", "notes": {"asset": "data/notes.txt"}}})")
      .AddAsset("data/bad.asset", R"({"type": "Nope"})");
  Bundle* b = Bundle::LoadFromMemory(BuildOrDie(w));
  ASSERT_NE(b, nullptr);
  auto* q = b->LoadAsset<QuestTable>("quests");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->enabledWithCount, 3);
  EXPECT_EQ(q->title, "Q");
  // The reference and a direct load must give the same object, not two copies.
  EXPECT_EQ(q->notes.get(), b->LoadAsset("notes"));
  // No class is registered as Nope, so the whole asset is refused with one error, unlike an
  // unknown component, which is only skipped.
  ResetLogCounts();
  EXPECT_EQ(b->LoadAsset("bad"), nullptr);
  EXPECT_EQ(GetLogCounts().errors, 1);
}
