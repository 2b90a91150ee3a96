/*
 * Collects assets, scenes and raw entries in memory and packs them into one zip archive. The Add
 * calls copy their bytes and return the writer for chaining; asset and scene names also go into
 * the lists that become the JSON manifest. Build assembles the archive in a memory buffer, and
 * WriteFile puts that result on disk. Neither changes the collected state, so more can be added
 * and the archive built again.
 */
#include "engine/assets/BundleWriter.h"

#include <zip.h>

#include <filesystem>
#include <fstream>

#include "engine/text/StringUtil.h"

namespace engine {

BundleWriter::BundleWriter(std::string name) : name_(std::move(name)) {}

// Leading slashes are dropped before the prefix goes on, so "/Config/A.txt" and "Config/A.txt"
// both become "assets/config/a.txt".
std::string BundleWriter::AssetName(std::string_view resourcePath) {
  while (!resourcePath.empty() && resourcePath.front() == '/') resourcePath.remove_prefix(1);
  return "assets/" + ToLowerInvariant(resourcePath);
}

BundleWriter& BundleWriter::AddAsset(std::string_view path, std::span<const uint8_t> bytes) {
  std::string name = AssetName(path);
  assets_.push_back(name);
  entries_.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  return *this;
}

BundleWriter& BundleWriter::AddAsset(std::string_view path, std::string_view text) {
  return AddAsset(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

BundleWriter& BundleWriter::AddScene(std::string_view path, std::string_view json) {
  std::string name = AssetName(path);
  scenes_.push_back(name);
  entries_.push_back({name, std::vector<uint8_t>(json.begin(), json.end())});
  return *this;
}

BundleWriter& BundleWriter::AddDependency(std::string bundleName) {
  dependencies_.push_back(std::move(bundleName));
  return *this;
}

// Goes to the entries alone, so the manifest does not list it.
BundleWriter& BundleWriter::AddRawEntry(std::string name, std::span<const uint8_t> bytes) {
  entries_.push_back({std::move(name), std::vector<uint8_t>(bytes.begin(), bytes.end())});
  return *this;
}

BundleWriter& BundleWriter::AddRawEntry(std::string name, std::string_view text) {
  return AddRawEntry(std::move(name),
                     std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

BundleWriter& BundleWriter::WithoutManifest() {
  manifest_ = false;
  return *this;
}

Json BundleWriter::Manifest() const {
  Json m;
  m["format"] = 1;
  m["name"] = name_;
  m["assets"] = assets_;
  m["scenes"] = scenes_;
  m["dependencies"] = dependencies_;
  return m;
}

std::vector<uint8_t> BundleWriter::Build(std::string& error) const {
  std::vector<uint8_t> out;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* za = src ? zip_open_from_source(src, ZIP_TRUNCATE, &err) : nullptr;
  if (!za) {
    error = zip_error_strerror(&err);
    if (src) zip_source_free(src);
    zip_error_fini(&err);
    return out;
  }
  // The archive gives up its own reference to the buffer when closed or discarded; this second one
  // keeps the buffer readable afterwards and is released on every path below.
  zip_source_keep(src);
  // Entry data is not copied (the final 0 in zip_source_buffer) and is read in zip_close, so this
  // string has to live until then.
  std::string manifest = Manifest().dump(1);
  auto add = [&](const std::string& name, const void* data, std::size_t size) {
    zip_source_t* s = zip_source_buffer(za, data, size, 0);
    // A repeated name replaces the earlier entry. On success the archive takes over the source; on
    // failure it stays ours and is freed below.
    zip_int64_t index = s ? zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      if (s) zip_source_free(s);
      error = "cannot add '" + name + "': " + zip_strerror(za);
      return false;
    }
    // A fixed time keeps packed bundles identical from build to build.
    zip_file_set_mtime(za, static_cast<zip_uint64_t>(index), 315532800, 0);
    return true;
  };
  // The manifest goes in first, so a raw entry named "bundle.json" replaces it.
  bool ok = !manifest_ || add("bundle.json", manifest.data(), manifest.size());
  for (const Entry& e : entries_)
    if (ok) ok = add(e.name, e.bytes.data(), e.bytes.size());
  if (!ok) {
    zip_discard(za);
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
  }
  // A failed close leaves the archive open, so it still has to be discarded.
  if (zip_close(za) != 0) {
    error = std::string("cannot write the archive: ") + zip_strerror(za);
    zip_discard(za);
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
  }
  zip_stat_t st;
  // After the close the buffer holds the finished archive, and its size sets how much to read
  // back.
  if (zip_source_stat(src, &st) == 0 && zip_source_open(src) == 0) {
    out.resize(static_cast<std::size_t>(st.size));
    zip_int64_t n = zip_source_read(src, out.data(), out.size());
    if (n != static_cast<zip_int64_t>(out.size())) {
      error = "cannot read the archive back";
      out.clear();
    }
    zip_source_close(src);
  } else {
    error = "cannot read the archive back";
  }
  zip_source_free(src);
  zip_error_fini(&err);
  return out;
}

bool BundleWriter::WriteFile(const std::string& path, std::string& error) const {
  std::vector<uint8_t> bytes = Build(error);
  if (bytes.empty()) return false;
  std::error_code ec;
  std::filesystem::path p(path);
  // An error here is not reported at once: the temporary file then cannot be opened, and the
  // stream check below catches it.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  // Written aside and renamed, so a reader never sees half a bundle.
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      error = "cannot write '" + temp + "'";
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot write '" + path + "': " + ec.message();
    return false;
  }
  return true;
}

}  // namespace engine
