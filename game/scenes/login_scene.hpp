#pragma once

namespace game {

// The sign-in scene "Login": the login protocol client and the public key for its requests.
void BuildLoginScene();

}  // namespace game
