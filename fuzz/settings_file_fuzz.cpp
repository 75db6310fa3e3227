// The client's settings files as the settings store reads them when a world starts: the input is
// settings.json (first byte even) or credentials.json (odd). The typed settings are loaded from
// it, saved, and read again by a new world: what was read survives the save.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/file_io.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/temp_folder.hpp"
#include "game/core/preferences.hpp"

namespace {

struct Fields {
  std::int32_t values[15];
  float winAvg;
};

Fields Read(game::Preferences& p) {
  Fields f{{p.Level(), p.RankStarts(), p.ItemSelected(), p.BuyItem(1), p.BuyItem(2), p.BuyItem(3), p.BuyItem(4),
            p.BuyItem(5), p.BuyItem(6), p.BuyItem(7), p.BuyItem(8), p.BuyItem(9), p.Sound(), p.Music(), p.HelpShow()},
           p.WinAvg()};
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  namespace fs = std::filesystem;
  const fs::path folder = FuzzTempFolder() / "profile";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  const char* name = data[0] % 2 == 0 ? engine::SettingsStore::kSettingsFile : engine::SettingsStore::kCredentialsFile;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  FUZZ_CHECK(!base::WriteFileAtomically((folder / name).string(), text, 0600));

  engine::WorldOptions options = engine::WorldOptions::Quiet();
  options.settingsFolder = folder.string();
  Fields before{};
  {
    engine::World world(options);
    auto& prefs = game::Preferences::Instance();
    before = Read(prefs);
    world.settings().GetString("username");
    world.settings().GetString("password");
    prefs.Save();
  }
  engine::World world(options);
  const Fields after = Read(game::Preferences::Instance());
  for (int i = 0; i < 15; ++i) FUZZ_CHECK(before.values[i] == after.values[i]);
  if (std::isfinite(before.winAvg)) FUZZ_CHECK(before.winAvg == after.winAvg);
  return 0;
}
