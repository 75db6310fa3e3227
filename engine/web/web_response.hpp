#pragma once

#include <string>

#include "engine/graphics/texture.hpp"

namespace engine {

// The outcome of a web request, delivered on the main thread. A network failure (no connection,
// refused, timed out, bad address) and an HTTP error status (400 and above) are both errors;
// `responseCode` is the status (0 when no answer came) and `error` says what went wrong.
struct WebResponse {
  std::string url;
  bool isError = false;
  int responseCode = 0;
  std::string error;
  std::string text;    // the body (also on an error status)
  TexturePtr texture;  // texture requests: the decoded picture
  std::string contentType;
};

}  // namespace engine
