/*
 * Keeps typed key/value settings in two maps, ordinary values and credentials, each with its own
 * JSON file and dirty flag. The key alone decides the map, so reading, writing and deleting go
 * through the same choice. Construction loads both files, setters change memory and raise the
 * flag, and saving, also done on destruction, rewrites only the files whose flag is up. With an
 * empty folder nothing touches the disk. The static Prefs functions forward to the store of the
 * current world.
 */
#include "engine/platform/settings_store.hpp"

#include <nlohmann/json.hpp>

#include "base/file_io.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace {

// On disk every value says its kind, so an int never comes back as a float:
// {"level": {"int": 1}, "winAvg": {"float": 1.0}, "username": {"string": "Guest12"}}
nlohmann::json ToJson(const std::map<std::string, std::variant<int32_t, float, std::string>>& values) {
  // Starting from an explicit object makes an empty map dump as {} and not as null, which LoadFile
  // would report as damaged.
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values) {
    if (auto* i = std::get_if<int32_t>(&v)) j[k] = {{"int", *i}};
    else if (auto* f = std::get_if<float>(&v)) j[k] = {{"float", *f}};
    else j[k] = {{"string", std::get<std::string>(v)}};
  }
  return j;
}

}  // namespace

SettingsStore::SettingsStore(std::string folder) : folder_(std::move(folder)) { Load(); }

// Saves changes still pending; a failure here is only logged, as the result is dropped.
SettingsStore::~SettingsStore() { Save(); }

bool SettingsStore::IsCredential(const std::string& key) { return key == "password"; }

std::map<std::string, SettingsStore::Value>& SettingsStore::MapFor(const std::string& key) {
  return IsCredential(key) ? credentials_ : values_;
}
const std::map<std::string, SettingsStore::Value>& SettingsStore::MapFor(const std::string& key) const {
  return IsCredential(key) ? credentials_ : values_;
}

// A missing key and a value of another kind both give the default. Nothing is converted, so an int
// 3 read with GetFloat yields the default.
int32_t SettingsStore::GetInt(const std::string& key, int32_t defaultValue) const {
  auto& m = MapFor(key);
  auto it = m.find(key);
  if (it == m.end()) return defaultValue;
  if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
  return defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
  auto& m = MapFor(key);
  auto it = m.find(key);
  if (it == m.end()) return defaultValue;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto& m = MapFor(key);
  auto it = m.find(key);
  if (it == m.end()) return defaultValue;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return defaultValue;
}

// Replaces whatever kind the key held before, and marks the file as changed even when the value is
// equal.
void SettingsStore::SetInt(const std::string& key, int32_t value) {
  MapFor(key)[key] = value;
  (IsCredential(key) ? credentialsDirty_ : dirty_) = true;
}

void SettingsStore::SetFloat(const std::string& key, float value) {
  MapFor(key)[key] = value;
  (IsCredential(key) ? credentialsDirty_ : dirty_) = true;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
  MapFor(key)[key] = value;
  (IsCredential(key) ? credentialsDirty_ : dirty_) = true;
}

bool SettingsStore::HasKey(const std::string& key) const { return MapFor(key).count(key) > 0; }

void SettingsStore::DeleteKey(const std::string& key) {
  // erase returns how many entries went, so deleting an absent key causes no write.
  if (MapFor(key).erase(key)) (IsCredential(key) ? credentialsDirty_ : dirty_) = true;
}

std::optional<std::string> SettingsStore::WriteFile(const std::map<std::string, Value>& values, const char* name,
                                                    unsigned mode) const {
  return base::WriteFileAtomically(folder_ + "/" + name, ToJson(values).dump(2) + "\n", mode);
}

// The two files are written independently, so a failure of one does not keep the other from being
// saved. A flag drops only after its write succeeds, so a failed file is tried again on the next
// save.
bool SettingsStore::Save() {
  if (folder_.empty()) {
    dirty_ = credentialsDirty_ = false;
    return true;
  }
  bool ok = true;
  if (dirty_) {
    if (auto err = WriteFile(values_, kSettingsFile, 0644)) {
      Log::Current().Error("settings not saved: " + *err);
      ok = false;
    } else {
      dirty_ = false;
    }
  }
  if (credentialsDirty_) {
    if (auto err = WriteFile(credentials_, kCredentialsFile, 0600)) {
      Log::Current().Error("credentials not saved: " + *err);
      ok = false;
    } else {
      credentialsDirty_ = false;
    }
  }
  return ok;
}

void SettingsStore::LoadFile(std::map<std::string, Value>& into, const char* name) {
  auto text = base::ReadWholeFile(folder_ + "/" + name);
  // A file that cannot be read, as on a first run, leaves the map empty without an error.
  if (!text) return;
  // With exceptions off, bad JSON parses to a discarded value, which also fails the is_object
  // test.
  auto j = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) {
    // A damaged file is kept aside for the player to inspect rather than silently overwritten.
    Log::Current().Error(std::string("settings file ") + folder_ + "/" + name +
                         " is not readable; starting with defaults");
    std::error_code ec;
    // The error_code overload keeps a failed rename from throwing out of the constructor.
    std::filesystem::rename(folder_ + "/" + name, folder_ + "/" + name + ".damaged", ec);
    return;
  }
  for (auto& [k, v] : j.items()) {
    // Entries that are not an object with exactly one member are skipped, and so are unknown
    // kinds, so one odd entry does not cost the rest.
    if (!v.is_object() || v.size() != 1) continue;
    // The kind must fit the number: {"int": 1.5} is dropped, while {"float": 1} loads as 1.0f.
    if (v.contains("int") && v["int"].is_number_integer()) into[k] = v["int"].get<int32_t>();
    else if (v.contains("float") && v["float"].is_number()) into[k] = v["float"].get<float>();
    else if (v.contains("string") && v["string"].is_string()) into[k] = v["string"].get<std::string>();
  }
}

void SettingsStore::Load() {
  if (folder_.empty()) return;
  // A client killed in the middle of a save leaves its temporary file; the credentials' one holds
  // the password.
  for (const char* name : {kSettingsFile, kCredentialsFile}) base::RemoveStaleTemporaries(folder_ + "/" + name);
  LoadFile(values_, kSettingsFile);
  LoadFile(credentials_, kCredentialsFile);
}

namespace {
// Looked up on each call, so Prefs follows whichever world is current on the calling thread at
// that moment.
SettingsStore& Store() { return World::Current().settings(); }
}  // namespace

int32_t Prefs::GetInt(const std::string& key, int32_t d) { return Store().GetInt(key, d); }
float Prefs::GetFloat(const std::string& key, float d) { return Store().GetFloat(key, d); }
std::string Prefs::GetString(const std::string& key, const std::string& d) { return Store().GetString(key, d); }
void Prefs::SetInt(const std::string& key, int32_t v) { Store().SetInt(key, v); }
void Prefs::SetFloat(const std::string& key, float v) { Store().SetFloat(key, v); }
void Prefs::SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
bool Prefs::HasKey(const std::string& key) { return Store().HasKey(key); }
void Prefs::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
void Prefs::Save() { Store().Save(); }

}  // namespace engine
