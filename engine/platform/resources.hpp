#pragma once

#include <map>
#include <optional>
#include <string>

namespace engine {

// Text resources by name from the assets folder: "PublicKey" is read from PublicKey.xml, PublicKey.txt
// or PublicKey, in that order. A name can be pointed at another file (a command-line override).
class Resources {
 public:
  explicit Resources(std::string assetsFolder = {});

  std::optional<std::string> LoadText(const std::string& name) const;
  void Override(const std::string& name, std::string filePath);
  void SetText(const std::string& name, std::string text);  // in memory, for tests and generated text

  const std::string& folder() const { return folder_; }
  void SetFolder(std::string folder) { folder_ = std::move(folder); }

  // The assets folder beside the running executable (../assets or ./assets), or empty.
  static std::string FindAssetsFolder();

 private:
  std::string folder_;
  std::map<std::string, std::string> overrides_;
  std::map<std::string, std::string> texts_;
};

}  // namespace engine
