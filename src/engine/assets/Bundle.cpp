/*
 * Opens zip archives as asset bundles and loads their assets by name. Opening maps the file or
 * takes a buffer, hands it to libzip, reads the manifest and adds the bundle to the runtime's open
 * list. A load resolves the requested name to a manifest name, returns the cached object if it is
 * alive, and otherwise reads the entry and passes its bytes to the loader for its extension.
 * Loaders can call back in to resolve references, so loads nest, and scripts they run may unload
 * the bundle. The asynchronous calls do the same work later, inside an operation's finish
 * function.
 */
#include "engine/assets/Bundle.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/AssetRuntime.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/files/Json.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/text/StringUtil.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::string FileName(std::string_view name) {
  std::size_t slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::string WithoutExtension(std::string_view name) {
  std::size_t slash = name.rfind('/');
  std::size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: "v1.2/readme" is returned whole.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string Extension(std::string_view name) {
  std::size_t slash = name.rfind('/');
  std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::size_t dot = file.rfind('.');
  // The dot is kept and the result is lower-cased to match the registered keys: "Icon.PNG" gives
  // ".png". A name without a dot gives an empty string.
  return dot == std::string_view::npos ? std::string() : ToLowerInvariant(file.substr(dot));
}

// Gives one spelling per file, so that paths through ".." or a symbolic link compare equal in
// AlreadyOpen. The path need not exist; if it cannot be resolved, it is returned as given.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : p.string();
}

// Maps a regular file read-only; false when it is missing or not a regular file. An empty file
// maps to no memory.
bool MapFile(const std::string& path, std::shared_ptr<const void>& mapping, std::size_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  size = static_cast<std::size_t>(st.st_size);
  // mmap refuses a length of zero, so an empty file keeps a null address, which the deleter skips.
  // The mapping stays valid after the descriptor is closed.
  void* at = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  ::close(fd);
  if (at == MAP_FAILED) return false;
  mapping = std::shared_ptr<const void>(at, [size](const void* p) {
    if (p) ::munmap(const_cast<void*>(p), size);
  });
  return true;
}

// A file waiting in an asynchronous open counts as open too, so two requests for it cannot both go
// ahead.
bool AlreadyOpen(const AssetRuntime& rt, const std::string& canonical) {
  if (rt.openingFiles.count(canonical)) return true;
  for (const Bundle* b : rt.bundles)
    if (b->filePath() == canonical) return true;
  return false;
}

// Names being loaded right now, innermost last, so a template that refers to itself is refused,
// not recursed.
thread_local std::vector<std::string> t_loading;

}  // namespace

Bundle::~Bundle() {
  Close();
  // A bundle can be destroyed when no engine is running, so the engine is asked for without being
  // required, and the asset runtime is not created just to be searched.
  if (Engine* e = Engine::Current())
    if (AssetRuntime* rt = AssetRuntime::Find(*e)) {
      auto& list = rt->bundles;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Bundle::Close() {
  // The archive reads from memory_, so it is discarded before that memory is released. Clearing
  // both makes a second call harmless, as when Unload is followed by the destructor.
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  memory_.reset();
}

Bundle* Bundle::LoadFromFile(std::string_view path) {
  RegisterAssetTypes();
  AssetRuntime& rt = AssetRuntime::Current();
  std::string resolved = Paths::Resolve(path);
  std::string canonical = Canonical(resolved);
  if (AlreadyOpen(rt, canonical)) {
    LogError("bundle already loaded: '" + std::string(path) + "'");
    return nullptr;
  }
  std::shared_ptr<const void> mapping;
  std::size_t size = 0;
  if (!MapFile(canonical, mapping, size)) {
    LogError("Unable to open bundle '" + std::string(path) + "': no such file");
    return nullptr;
  }
  // The archive reads the mapped file: finding and reading an entry is memory access, not a
  // seek and a read each.
  zip_error_t err;
  zip_error_init(&err);
  // The 0 tells libzip not to free the buffer. The mapping stays owned here and must outlive the
  // archive, which is why Open stores both in the bundle.
  zip_source_t* src = zip_source_buffer_create(mapping.get(), size, 0, &err);
  zip* archive = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
  if (!archive) {
    LogError("Unable to open bundle '" + std::string(path) + "': " + zip_error_strerror(&err));
    // The archive takes over the source only when opening succeeds; after a failure the source
    // still has to be freed here.
    if (src) zip_source_free(src);
    zip_error_fini(&err);
    return nullptr;
  }
  zip_error_fini(&err);
  return Open(archive, canonical, std::move(mapping), path);
}

Bundle* Bundle::LoadFromMemory(std::vector<uint8_t> bytes) {
  RegisterAssetTypes();
  // The vector is kept in a shared pointer so that its buffer stays at one address while the
  // archive reads it, and so that it can be stored in the same untyped owner as a file mapping.
  auto memory = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(memory->data(), memory->size(), 0, &err);
  zip* archive = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
  if (!archive) {
    LogError(std::string("Unable to open bundle from memory: ") + zip_error_strerror(&err));
    if (src) zip_source_free(src);
    zip_error_fini(&err);
    return nullptr;
  }
  zip_error_fini(&err);
  return Open(archive, {}, std::move(memory), "<memory>");
}

// Takes ownership of the archive and its memory in every case. Both are stored in the new bundle
// before anything can fail, so a refused bundle releases them through its destructor.
Bundle* Bundle::Open(zip* archive, std::string filePath, std::shared_ptr<const void> memory,
                     std::string_view displayName) {
  Bundle* b = Object::New<Bundle>();
  b->archive_ = archive;
  b->memory_ = std::move(memory);
  b->filePath_ = std::move(filePath);
  std::string error;
  if (!b->ReadManifest(error)) {
    LogError("Unable to open bundle '" + std::string(displayName) + "': " + error);
    Object::DestroyImmediate(b);
    return nullptr;
  }
  AssetRuntime& rt = AssetRuntime::Current();
  // The new bundle is not on the open list yet, so it cannot find itself. Two bundles whose
  // manifest names differ only in case count as the same, even when they come from different
  // files.
  if (FindLoaded(b->manifestName_)) {
    LogError("bundle already loaded: '" + std::string(displayName) + "' (" + b->manifestName_ + ")");
    Object::DestroyImmediate(b);
    return nullptr;
  }
  b->set_name(b->manifestName_);
  rt.bundles.push_back(b);
  return b;
}

bool Bundle::ReadEntry(std::string_view entry, std::vector<uint8_t>& out, std::string& error) {
  return ReadLowerEntry(ToLowerInvariant(entry), entry, out, error);
}

// Takes the lower-case name for the lookup and the original spelling for messages and for choosing
// the size limit. On failure, error is set and the result is false.
bool Bundle::ReadLowerEntry(const std::string& lower, std::string_view shown, std::vector<uint8_t>& out,
                            std::string& error) {
  if (!archive_) {
    error = "the bundle is closed";
    return false;
  }
  const std::string name(shown);
  auto found = entries_.find(lower);
  if (found == entries_.end()) {
    error = "no entry '" + name + "'";
    return false;
  }
  auto index = static_cast<zip_int64_t>(found->second);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    error = "unreadable entry '" + name + "'";
    return false;
  }
  std::size_t limit = name == "bundle.json" ? BundleLimits::kMaxManifestBytes : BundleLimits::kMaxAssetBytes;
  if (st.size > limit) {
    error = "entry '" + name + "' is larger than " + std::to_string(limit) + " bytes";
    return false;
  }
  // A declared size the stored bytes cannot hold is refused before anything is read.
  if ((st.valid & ZIP_STAT_COMP_SIZE) && (st.valid & ZIP_STAT_COMP_METHOD)) {
    // A stored entry of 100 bytes that declares 101 is refused. For deflate the declared size is
    // divided rather than the stored size multiplied, so a huge value cannot overflow; the
    // quotient rounds down, so an entry barely over the ratio still passes.
    bool implausible = (st.comp_method == ZIP_CM_STORE && st.size > st.comp_size) ||
                       (st.comp_method == ZIP_CM_DEFLATE && st.size / BundleLimits::kMaxDeflateRatio > st.comp_size);
    if (implausible) {
      error = "corrupt entry '" + name + "': " + std::to_string(st.comp_size) + " stored bytes cannot hold the " +
              std::to_string(st.size) + " it declares";
      return false;
    }
  }
  zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!f) {
    error = std::string("cannot read '") + name + "': " + zip_strerror(archive_);
    return false;
  }
  // Read block by block into a growing buffer, so a false size costs no more than the bytes there.
  constexpr std::size_t kBlock = 64u << 10;
  const auto declared = static_cast<std::size_t>(st.size);
  out.clear();
  std::size_t got = 0;
  zip_int64_t n = 0;
  // An entry of 150000 bytes is read with requests of 65536, 65536 and 18928 bytes. A short read
  // just moves got forward, and the next request starts from there.
  while (got < declared) {
    std::size_t want = std::min(kBlock, declared - got);
    out.resize(got + want);
    n = zip_fread(f, out.data() + got, want);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts off the part of the last block that was not filled.
  out.resize(got);
  std::string problem;
  if (got < declared) {
    problem = n < 0 ? std::string(zip_file_strerror(f))
                    : "ended after " + std::to_string(got) + " of " + std::to_string(declared) + " bytes";
  } else {
    // Reading on to the end makes the archive check the stored checksum.
    uint8_t extra = 0;
    n = zip_fread(f, &extra, 1);
    if (n < 0) problem = zip_file_strerror(f);
    else if (n > 0) problem = "longer than the " + std::to_string(declared) + " bytes it declares";
  }
  zip_fclose(f);
  if (problem.empty()) return true;
  error = "corrupt entry '" + name + "': " + problem;
  // The partial bytes are dropped, so a caller that gets false is not left with half an entry.
  out.clear();
  return false;
}

// Fills the entry index, the name and the lists from bundle.json, stopping at the first problem. A
// failure can leave the members partly filled, so the bundle must then be thrown away, as Open
// does.
bool Bundle::ReadManifest(std::string& error) {
  // One pass over the central directory; lookups by name then cost a hash each.
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  // The extra one leaves room for an entry beyond the asset limit, such as the manifest.
  if (count < 0 || static_cast<uint64_t>(count) > BundleLimits::kMaxAssets + 1) {
    error = "too many entries";
    return false;
  }
  entries_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* n = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    // If two entries differ only in case, emplace keeps the first and the later one cannot be
    // reached by name.
    if (n) entries_.emplace(ToLowerInvariant(n), static_cast<uint64_t>(i));
  }
  std::vector<uint8_t> bytes;
  if (!ReadEntry("bundle.json", bytes, error)) {
    error = "no manifest: " + error;
    return false;
  }
  JsonParse parsed = ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed.ok()) {
    error = "bad manifest: " + parsed.error;
    return false;
  }
  const Json& m = parsed.value;
  if (!m.is_object()) {
    error = "bad manifest: not an object";
    return false;
  }
  auto format = m.find("format");
  // The value must be the integer 1: a 1.0 or a "1" is refused as well.
  if (format == m.end() || !format->is_number_integer() || format->get<int64_t>() != 1) {
    error = "bad manifest: unknown format";
    return false;
  }
  auto name = m.find("name");
  if (name == m.end() || !name->is_string() || name->get<std::string>().empty()) {
    error = "bad manifest: no name";
    return false;
  }
  manifestName_ = name->get<std::string>();
  // Appends the names under key to out. A missing key means an empty list, while an empty or
  // non-string name fails the whole manifest. With mustExist, each name must also be an archive
  // entry, ignoring case.
  auto readList = [&](const char* key, std::vector<std::string>& out, bool mustExist) {
    auto it = m.find(key);
    if (it == m.end()) return true;
    if (!it->is_array() || it->size() > BundleLimits::kMaxAssets) {
      error = std::string("bad manifest: '") + key + "' is not a list of names";
      return false;
    }
    for (const Json& v : *it) {
      if (!v.is_string() || v.get<std::string>().empty()) {
        error = std::string("bad manifest: '") + key + "' is not a list of names";
        return false;
      }
      const std::string& s = v.get_ref<const std::string&>();
      if (mustExist && !entries_.count(ToLowerInvariant(s))) {
        error = "bad manifest: '" + s + "' is not in the archive";
        return false;
      }
      out.push_back(s);
    }
    return true;
  };
  // Dependencies name other bundles, so they are not looked up in this archive.
  if (!readList("assets", assetNames_, true) || !readList("scenes", scenePaths_, true) ||
      !readList("dependencies", dependencies_, false))
    return false;
  byName_.reserve(assetNames_.size());
  for (std::size_t i = 0; i < assetNames_.size(); ++i) {
    // Names are compared in lower case, so "A.mat" and "a.mat" count as the same asset listed
    // twice.
    if (!byName_.emplace(ToLowerInvariant(assetNames_[i]), i).second) {
      error = "bad manifest: '" + assetNames_[i] + "' is listed twice";
      return false;
    }
  }
  return true;
}

// Indexes the shorter spellings of each asset. "assets/ui/a.mat" gives "assets/ui/a", "a.mat",
// "a", "ui/a.mat" and "ui/a". Resolve calls this the first time a full name does not match, so
// bundles used only by full names skip the cost.
void Bundle::BuildShortNames() const {
  shortNamesBuilt_ = true;
  byShortName_.reserve(4 * assetNames_.size());
  for (std::size_t i = 0; i < assetNames_.size(); ++i) {
    const std::string lower = ToLowerInvariant(assetNames_[i]);
    // The other accepted forms, each once.
    std::string forms[5] = {WithoutExtension(lower), FileName(lower), WithoutExtension(FileName(lower))};
    std::size_t count = 3;
    if (lower.rfind("assets/", 0) == 0) {
      forms[count++] = lower.substr(7);
      forms[count++] = WithoutExtension(std::string_view(lower).substr(7));
    }
    for (std::size_t k = 0; k < count; ++k) {
      // A form that equals the full name or an earlier form is skipped; otherwise an asset would
      // clash with itself and be marked ambiguous. For "a.mat" the forms are "a", "a.mat" and "a",
      // and only the first "a" is added.
      if (forms[k] == lower || std::find(forms, forms + k, forms[k]) != forms + k) continue;
      auto [it, added] = byShortName_.try_emplace(forms[k], ShortName{i, false});
      // A second asset with the same short form makes it unusable for both, rather than letting
      // list order decide.
      if (!added) it->second.ambiguous = true;
    }
  }
}

// Returns the name as the manifest spells it, or an empty string. A full name wins over any short
// form, so it works even where another asset's short form is the same. Only the "assets" list is
// searched: a scene listed only under "scenes" is not found.
std::string Bundle::Resolve(std::string_view name, bool& ambiguous) const {
  ambiguous = false;
  std::string lower = ToLowerInvariant(name);
  if (auto it = byName_.find(lower); it != byName_.end()) return assetNames_[it->second];
  if (!shortNamesBuilt_) BuildShortNames();
  if (auto it = byShortName_.find(lower); it != byShortName_.end()) {
    if (!it->second.ambiguous) return assetNames_[it->second.index];
    ambiguous = true;
  }
  return {};
}

bool Bundle::Contains(std::string_view name) const {
  bool ambiguous = false;
  return !Resolve(name, ambiguous).empty();
}

// A name that is not found gives null without a message, leaving that to the caller; an ambiguous
// one is logged.
Object* Bundle::LoadAsset(std::string_view name, const ClassInfo* type) {
  bool ambiguous = false;
  std::string full = Resolve(name, ambiguous);
  if (full.empty()) {
    if (ambiguous)
      LogWarning("Bundle '" + manifestName_ + "': the name '" + std::string(name) + "' matches several assets");
    return nullptr;
  }
  return LoadResolved(full, type);
}

// Loads an asset by its exact manifest name. The type acts as a filter on the result: an object of
// another class is still loaded and cached, but null is returned.
Object* Bundle::LoadResolved(const std::string& full, const ClassInfo* type) {
  auto typeOk = [type](Object* o) { return !type || o->GetClassInfo().IsA(*type); };
  if (auto it = loaded_.find(full); it != loaded_.end()) {
    if (Object* o = it->second.get()) return typeOk(o) ? o : nullptr;
    // The cached object has been destroyed, so its entry is dropped and the asset is loaded
    // afresh.
    loaded_.erase(it);
  }
  if (!archive_) {
    LogError("Bundle '" + manifestName_ + "' is unloaded; cannot load '" + full + "'");
    return nullptr;
  }
  // The bundle name is part of the key because two bundles may list the same asset name, and
  // loading one from within the other is no cycle.
  std::string key = manifestName_ + "|" + full;
  if (std::find(t_loading.begin(), t_loading.end(), key) != t_loading.end()) {
    LogError("Bundle '" + manifestName_ + "': '" + full + "' refers to itself");
    return nullptr;
  }
  std::string lower = ToLowerInvariant(full);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadLowerEntry(lower, full, bytes, error)) {
    LogError("Bundle '" + manifestName_ + "': " + error);
    return nullptr;
  }
  t_loading.push_back(std::move(key));
  // Removes the key on every way out of this function, including the early returns and an
  // exception. Without it, a failed asset would later be refused as referring to itself.
  struct Done {
    ~Done() { t_loading.pop_back(); }
  } done;

  // Loading can run scripts that unload this bundle, so it is watched through a reference instead
  // of relying on this.
  Ref<Bundle> self(this);
  AssetLoadContext ctx;
  ctx.name = std::move(lower);
  // A view of the local buffer, which ends with this call: a loader must copy what it keeps.
  ctx.bytes = bytes;
  // Dependencies are tried in manifest order, and one that is not loaded is skipped with a
  // warning. Their own dependencies are not searched for this name; the found asset resolves its
  // references through its own bundle. Nested loads go through LoadAsset, so they share the cache
  // and the check for cycles.
  ctx.resolve = [self](std::string_view ref) -> Object* {
    Bundle* b = self.get();
    if (!b) return nullptr;
    if (b->Contains(ref)) return b->LoadAsset(ref);
    for (const std::string& dep : b->dependencies_) {
      Bundle* d = FindLoaded(dep);
      if (!d) {
        LogWarning("Bundle '" + b->manifestName_ + "': its dependency '" + dep + "' is not loaded");
        continue;
      }
      if (d->Contains(ref)) return d->LoadAsset(ref);
    }
    return nullptr;
  };
  std::string ext = Extension(full);
  AssetLoader loader = FindAssetLoader(ext);
  Object* obj = nullptr;
  if (!loader) {
    LogWarning("Bundle '" + manifestName_ + "': unknown asset kind '" + ext + "' of '" + full +
               "', loaded as bytes");
    // No loader will read ctx.bytes on this path, so the buffer can be moved into the asset.
    obj = Object::New<TextAsset>(std::move(bytes));
  } else {
    try {
      obj = loader(ctx, error);
    } catch (const std::exception& ex) {
      obj = nullptr;
      error = ex.what();
    }
    if (!obj) {
      LogError("Bundle '" + manifestName_ + "': cannot load '" + full + "': " + (error.empty() ? "refused" : error));
      return nullptr;
    }
  }
  // A name the loader set is kept; otherwise "assets/ui/a.mat" is named "a".
  if (obj->name().empty()) obj->set_name(WithoutExtension(FileName(full)));
  if (!self.get()) return nullptr;  // a loader's script unloaded the bundle
  // Stored under the full name before the type filter, so a later request for another type finds
  // the same object.
  loaded_[full] = Ref<Object>(obj);
  return typeOk(obj) ? obj : nullptr;
}

std::vector<Object*> Bundle::LoadAllAssets(const ClassInfo* type) {
  std::vector<Object*> out;
  Ref<Bundle> self(this);
  for (std::size_t i = 0; i < assetNames_.size() && self.get(); ++i)
    if (Object* o = LoadResolved(assetNames_[i], type)) out.push_back(o);
  return out;
}

std::shared_ptr<AssetBundleRequest> Bundle::LoadAssetAsync(std::string_view name, const ClassInfo* type) {
  auto op = MakeOperation<AssetBundleRequest>();
  AssetBundleRequest* raw = op.get();
  Ref<Bundle> self(this);
  // The callback holds a raw pointer because the operation owns the callback; a shared one would
  // make the operation own itself. The pending list keeps it alive until finish has run. If the
  // bundle is gone by then, the operation still completes, with no asset.
  AsyncOperation::Start(op, [raw, self, n = std::string(name), type] {
    if (Bundle* b = self.get()) raw->asset = Ref<Object>(b->LoadAsset(n, type));
    return true;
  });
  return op;
}

std::shared_ptr<AssetBundleRequest> Bundle::LoadAllAssetsAsync(const ClassInfo* type) {
  auto op = MakeOperation<AssetBundleRequest>();
  AssetBundleRequest* raw = op.get();
  Ref<Bundle> self(this);
  AsyncOperation::Start(op, [raw, self, type] {
    if (Bundle* b = self.get())
      for (Object* o : b->LoadAllAssets(type)) raw->allAssets.emplace_back(o);
    // The first loaded object also serves as the single result. With none loaded, asset is left as
    // it was.
    if (!raw->allAssets.empty()) raw->asset = raw->allAssets.front();
    return true;
  });
  return op;
}

// Closes the archive, forgets the cache and destroys the bundle. With false, the loaded objects
// stay alive but the bundle no longer tracks them.
void Bundle::Unload(bool unloadAllLoadedObjects) {
  Close();
  if (unloadAllLoadedObjects) {
    for (auto& [name, ref] : loaded_) {
      Object* o = ref.get();
      if (!o) continue;
      // A template lives under its hidden holder: destroy the whole of it.
      if (auto* go = dynamic_cast<GameObject*>(o)) o = go->transform()->root()->gameObject();
      Object::DestroyImmediate(o);
    }
  }
  loaded_.clear();
  // Must stay last, because no member may be touched once the bundle has destroyed itself.
  Object::DestroyImmediate(this);
}

std::shared_ptr<AssetBundleCreateRequest> Bundle::LoadFromFileAsync(std::string_view path) {
  RegisterAssetTypes();
  auto op = MakeOperation<AssetBundleCreateRequest>();
  AssetRuntime& rt = AssetRuntime::Current();
  std::string canonical = Canonical(Paths::Resolve(path));
  if (AlreadyOpen(rt, canonical)) {
    LogError("bundle already loaded: '" + std::string(path) + "'");
    // A refused request still gives an operation that completes later with no bundle set, so
    // waiting code needs no special case.
    AsyncOperation::Finished(op);
    return op;
  }
  // Reserves the path until the finish function runs, so that another open of the same file is
  // refused meanwhile.
  rt.openingFiles.insert(canonical);
  AssetBundleCreateRequest* raw = op.get();
  AsyncOperation::Start(op, [raw, canonical, p = std::string(path)] {
    // The reservation must go first: LoadFromFile checks the same set and would otherwise refuse
    // its own file as already loaded.
    AssetRuntime::Current().openingFiles.erase(canonical);
    raw->assetBundle = LoadFromFile(p);
    return true;
  });
  return op;
}

std::shared_ptr<AssetBundleCreateRequest> Bundle::LoadFromMemoryAsync(std::vector<uint8_t> bytes) {
  auto op = MakeOperation<AssetBundleCreateRequest>();
  AssetBundleCreateRequest* raw = op.get();
  // std::function needs a copyable callable, so the bytes sit behind a shared pointer and copying
  // the callback does not copy them. They are moved out when finish runs, which happens once
  // because it returns true.
  auto data = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  AsyncOperation::Start(op, [raw, data] {
    raw->assetBundle = LoadFromMemory(std::move(*data));
    return true;
  });
  return op;
}

// Returns a copy, so a caller may open or unload bundles while going through it. Asking does not
// create the asset runtime; without one the list is empty.
std::vector<Bundle*> Bundle::GetAllLoadedBundles() {
  AssetRuntime* rt = AssetRuntime::Find(Engine::Require());
  return rt ? rt->bundles : std::vector<Bundle*>{};
}

std::size_t Bundle::OpenCount() { return GetAllLoadedBundles().size(); }

// Compares manifest names without regard to case. Dependencies are found this way, so they must
// name a bundle's manifest name and not its file.
Bundle* Bundle::FindLoaded(std::string_view name) {
  std::string lower = ToLowerInvariant(name);
  for (Bundle* b : GetAllLoadedBundles())
    if (ToLowerInvariant(b->manifestName_) == lower) return b;
  return nullptr;
}

void ReflectBundle() {
  Reflect<AssetBundleRequest>()
      .Prop("asset", [](AssetBundleRequest& r) { return r.asset.get(); })
      .Prop("allAssets", [](AssetBundleRequest& r) {
        std::vector<Object*> out;
        // Assets destroyed since the load appear as null, so the positions of the others do not
        // shift.
        for (const auto& a : r.allAssets) out.push_back(a.get());
        return out;
      });
  Reflect<AssetBundleCreateRequest>().Prop("assetBundle", [](AssetBundleCreateRequest& r) { return r.assetBundle.get(); });
  // The load wrappers leave out the type argument, so scripts load by name alone.
  Reflect<Bundle>()
      .Method("LoadAsset", [](Bundle& b, const std::string& name) { return b.LoadAsset(name); })
      .Method("LoadAssetAsync", [](Bundle& b, const std::string& name) { return b.LoadAssetAsync(name); })
      .Method("LoadAllAssets", [](Bundle& b) { return b.LoadAllAssets(); })
      .Method("GetAllAssetNames", [](Bundle& b) { return b.GetAllAssetNames(); })
      .Method("GetAllScenePaths", [](Bundle& b) { return b.GetAllScenePaths(); })
      .Method("Contains", [](Bundle& b, const std::string& name) { return b.Contains(name); })
      .Method("Unload", &Bundle::Unload)
      .Static("LoadFromFile", [](const std::string& path) { return Bundle::LoadFromFile(path); })
      .Static("LoadFromFileAsync", [](const std::string& path) { return Bundle::LoadFromFileAsync(path); })
      .Static("LoadFromMemory", [](const Bytes& bytes) { return Bundle::LoadFromMemory(bytes); })
      .Static("LoadFromMemoryAsync", [](const Bytes& bytes) { return Bundle::LoadFromMemoryAsync(bytes); })
      .Static("GetAllLoadedBundles", [] { return Bundle::GetAllLoadedBundles(); });
}

}  // namespace engine
