#pragma once
#include <string>
#include <vector>

namespace bench {

// Riders racing against the game server with one network thread, in steps of rising counts, each
// step beside a plain Asio relay driven the same way; prints a line per step and the summary line
// with `idleKiB` (memory per idle connection, measured by the caller; negative when not measured).
void LoadPhase(const std::string& serverBinary, const std::vector<std::string>& extra, const std::vector<int>& steps,
               double idleKiB);

// "1000,5000" -> {1000, 5000}
std::vector<int> ParseSteps(const std::string& text);

}  // namespace bench
