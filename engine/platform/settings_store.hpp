#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

// The key/value store of one player profile: int32, float32 and string values read with a default.
// Writes are visible at once and reach the disk on `Save` (and when the store is destroyed). The
// credential keys (`password`) live in a file of their own that only the owner can read.
class SettingsStore {
 public:
  // `folder` empty: memory only (nothing is written).
  explicit SettingsStore(std::string folder = {});
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
  void SetInt(const std::string& key, int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);

  // Writes what changed since the last save. Returns false (and logs why) when the disk refused.
  bool Save();

  const std::string& folder() const { return folder_; }
  static constexpr const char* kSettingsFile = "settings.json";
  static constexpr const char* kCredentialsFile = "credentials.json";
  static bool IsCredential(const std::string& key);

 private:
  using Value = std::variant<int32_t, float, std::string>;
  void Load();
  std::optional<std::string> WriteFile(const std::map<std::string, Value>& values, const char* name,
                                       unsigned mode) const;
  void LoadFile(std::map<std::string, Value>& into, const char* name);
  std::map<std::string, Value>& MapFor(const std::string& key);
  const std::map<std::string, Value>& MapFor(const std::string& key) const;

  std::string folder_;
  std::map<std::string, Value> values_;
  std::map<std::string, Value> credentials_;
  bool dirty_ = false;
  bool credentialsDirty_ = false;
};

// Static access to the settings store of the world current on this thread.
struct Prefs {
  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = {});
  static void SetInt(const std::string& key, int32_t value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void Save();
};

}  // namespace engine
