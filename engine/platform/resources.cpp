/*
 * Finds a text by name, trying in-memory texts first, then the file set as an override, then the
 * assets folder. A separate search climbs from the running executable to locate that folder.
 */
#include "engine/platform/resources.hpp"

#include <unistd.h>

#include <filesystem>

#include "base/file_io.hpp"

namespace engine {

Resources::Resources(std::string assetsFolder) : folder_(std::move(assetsFolder)) {}

std::optional<std::string> Resources::LoadText(const std::string& name) const {
  // Names are resource names, not paths: nothing outside the assets folder is reachable through them.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return std::nullopt;
  if (auto t = texts_.find(name); t != texts_.end()) return t->second;
  // An override is final: if its file cannot be read, the assets folder is not tried.
  if (auto o = overrides_.find(name); o != overrides_.end()) return base::ReadWholeFile(o->second);
  if (folder_.empty()) return std::nullopt;
  // The first file that reads wins, so with both a.xml and a.txt present "a" gives a.xml; the bare
  // name comes last.
  for (const char* ext : {".xml", ".txt", ".json", ""}) {
    if (auto text = base::ReadWholeFile(folder_ + "/" + name + ext)) return text;
  }
  return std::nullopt;
}

void Resources::Override(const std::string& name, std::string filePath) { overrides_[name] = std::move(filePath); }

void Resources::SetText(const std::string& name, std::string text) { texts_[name] = std::move(text); }

std::string Resources::FindAssetsFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    for (const char* sub : {"assets", "share/gallopra/assets"}) {
      auto candidate = dir / sub;
      if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
    }
    // The parent of the root is the root itself, so without this the climb would never end.
    if (dir == dir.parent_path()) break;
  }
  return {};
}

}  // namespace engine
