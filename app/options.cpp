/*
 * Turns the command line into an Options value in one pass from left to right, then checks which
 * options may go together. An option with a value consumes the following argument; numbers are
 * checked on the spot, while paths, addresses and the push port are stored as text. The first
 * problem ends parsing with its message and leaves Options partly filled, so the caller must stop
 * on an error. The usage text is separate from the parser and has to be changed along with it.
 */
#include "app/options.hpp"

#include <cstdlib>
#include <string_view>

namespace app {

namespace {

// Accepts a decimal number of zero or more and leaves out untouched on failure. "120" gives 120,
// "12x" fails because strtol stops at the x, and "-5" fails as negative. Empty text needs its own
// test, since strtol would stop at the terminator and yield 0.
bool ParseNumber(const std::string& text, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < 0) return false;
  out = v;
  return true;
}

}  // namespace

// The raw string is printed exactly as written, line breaks included. Limits named in it are
// copies: the 60 loading frames come from FrameAllocations and the 60 second timeout from
// RunClient, so changing either means editing this text too.
std::string UsageText() {
  return R"(Usage: gallopra [options]

Gallopra, a multiplayer horse-racing game.

Options:
  --headless            run without a window (same game loop)
  --fast                with --headless: simulated clock, frames as fast as they run
  --frames N            stop after N frames
  --profile NAME        settings profile (default "default"); several clients on one
                        machine use different profiles
  --config-dir DIR      settings folder (default $XDG_CONFIG_HOME/gallopra/NAME)
  --assets DIR          assets folder (default: beside the executable)
  --log FILE            log file (default $XDG_STATE_HOME/gallopra/NAME.log)
  --server HOST[:PORT]  game server (default from the assets settings, port 4296)
  --web URL             base address of the server's web services
  --push-port N         the server's push channel, where friends' notifications arrive
                        (default from the assets settings, port 4298; 0: off)
  --public-key FILE     the server's public key (XML form) to encrypt passwords with
  --social-user ID      the social-network user this profile signs in as
  --bot                 an automated player: signs in as a guest, races, leaves
  --mode MODE           with --bot: hurdles, flat or timetrial (default flat)
  --buy N               with --bot: buy catalogue horse N (1-8) in the shop when the purse
                        pays for it, and ride it
  --training            with --bot: ride a training ride offline (no server needed)
  --exit-after-race     with --bot: exit 0 once the purse is settled, after printing
                        "race result: rank R of N, purse P"
  --befriend            with --bot: asks every other rider on its result boards to be a
                        friend, and accepts every friend request
  --invite              with --bot: invites its online friends into the room it waits in
  --accept-invites      with --bot: once it has a friend, waits in the menu for an
                        invitation and joins that room
  --shots DIR           with --bot: save a PNG in DIR as each scene settles and at the
                        countdown, mid-race and the result board
  --time-scale X        for tests: the game's clock runs X times faster (1-100; the
                        server takes the same option)
  --exit-on-scene NAME  exit 0 once scene NAME is reached (non-zero after --timeout)
  --timeout SECONDS     time limit for --exit-on-scene (default 60)
  --screenshot FILE     render and write a PNG of the last frame (with --frames)
  --gallery             show the development gallery of UI elements and primitives
  --count-allocations   count the heap allocations of each frame and print, at exit, per
                        scene: the frames, the allocations in them, the steady frames and
                        the allocations in those. A frame is steady after the scene's first
                        60 frames (its loading) unless it loads a scene, takes input (an
                        event, or a press by the bot), runs a network message or web reply,
                        sends a message or web request, creates an object or switches one
                        on or off (shows or hides a panel), or quits. Only the frame thread counts, and not inside the calls into
                        SDL and the GL driver (their allocations are theirs)
  --help                this text
  --version             the version
)";
}

// Options not given keep the values already in o. --help and --version only set flags, so a bad
// argument after them still returns an error.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Advances the loop's own index, so that the value is not parsed again as an option. In
    // "--frames 10 --fast", i goes from 1 to 2 for "10", and the loop continues with "--fast" at
    // 3.
    auto value = [&](std::string& into) -> std::optional<std::string> {
      if (i + 1 >= argc) return "option " + std::string(a) + " needs a value";
      into = argv[++i];
      return std::nullopt;
    };
    std::optional<std::string> err;
    if (a == "--headless") o.headless = true;
    else if (a == "--fast") o.fast = true;
    else if (a == "--gallery") o.gallery = true;
    else if (a == "--bot") o.bot = true;
    else if (a == "--exit-after-race") o.exitAfterRace = true;
    else if (a == "--befriend") o.befriend = true;
    else if (a == "--invite") o.invite = true;
    else if (a == "--accept-invites") o.acceptInvites = true;
    else if (a == "--training") o.training = true;
    else if (a == "--count-allocations") o.countAllocations = true;
    else if (a == "--mode") {
      std::string v;
      // Stores and tests in one step: an empty err means a value was there, and an unknown mode
      // then sets err itself.
      if (!(err = value(v))) {
        if (v == "hurdles") o.botMode = 0;
        else if (v == "timetrial") o.botMode = 1;
        else if (v == "flat") o.botMode = 2;
        else err = "--mode is hurdles, flat or timetrial, not \"" + v + "\"";
      }
    } else if (a == "--buy") {
      std::string v;
      long n = 0;
      if (!(err = value(v))) {
        // The range is tested before the cast, so the number fits an int. 0 and 9 are refused, and
        // the -1 for no purchase comes only from the default.
        if (ParseNumber(v, n) && n >= 1 && n <= 8) o.botBuy = static_cast<int>(n);
        else err = "--buy needs a horse of the shop, 1 to 8, not \"" + v + "\"";
      }
    } else if (a == "--time-scale") {
      std::string v;
      if (!(err = value(v))) {
        char* end = nullptr;
        o.timeScale = std::strtod(v.c_str(), &end);
        // The negated range also refuses "nan", which strtod accepts, because comparisons with it
        // are false.
        if (v.empty() || *end != '\0' || !(o.timeScale >= 1 && o.timeScale <= 100))
          err = "--time-scale needs a factor from 1 to 100, not \"" + v + "\"";
      }
    } else if (a == "--shots") err = value(o.shotsDir);
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--frames") {
      std::string v;
      // Negative numbers are refused, so the -1 that means run until quit comes only from the
      // default.
      if (!(err = value(v)) && !ParseNumber(v, o.frames)) err = "--frames needs a whole number, not \"" + v + "\"";
    } else if (a == "--timeout") {
      std::string v;
      long secs = 0;
      if (!(err = value(v)) && !ParseNumber(v, secs)) err = "--timeout needs a whole number of seconds";
      // A given 0 acts like leaving the option out: RunClient uses 60 seconds unless the timeout
      // is above zero.
      o.timeout = static_cast<double>(secs);
    } else if (a == "--profile") err = value(o.profile);
    else if (a == "--config-dir") err = value(o.configDir);
    else if (a == "--assets") err = value(o.assetsDir);
    else if (a == "--log") err = value(o.logFile);
    else if (a == "--server") err = value(o.server);
    else if (a == "--web") err = value(o.web);
    else if (a == "--push-port") err = value(o.pushPort);
    else if (a == "--public-key") err = value(o.publicKey);
    else if (a == "--social-user") err = value(o.socialUser);
    else if (a == "--screenshot") err = value(o.screenshot);
    else if (a == "--exit-on-scene") err = value(o.exitOnScene);
    else if (a == "--password") err = "passwords are never taken on the command line";
    else err = "unknown option " + std::string(a) + " (see --help)";
    if (err) return err;
  }
  // Checked after the loop, so --bot may stand before or after the options that need it. botBuy
  // starts at -1, so 0 or more shows that --buy was given.
  if ((o.exitAfterRace || o.training || !o.shotsDir.empty() || o.botBuy >= 0) && !o.bot)
    return "--exit-after-race, --training, --buy and --shots go with --bot";
  if ((o.befriend || o.invite || o.acceptInvites) && !o.bot)
    return "--befriend, --invite and --accept-invites go with --bot";
  // RunClient installs a ScaledRealClock whenever the factor is not 1, which would replace the
  // simulated clock. A factor of exactly 1 passes with --fast.
  if (o.timeScale != 1 && o.fast) return "--time-scale speeds up the real clock; --fast has no real clock";
  return std::nullopt;
}

}  // namespace app
