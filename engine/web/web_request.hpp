/*
 * Lets code start a request without holding a WebRequests system; the struct has no state.
 */
#pragma once

#include "engine/web/web_requests.hpp"

namespace engine {

// Web requests of the world current on this thread (see WebRequests).
struct WebRequest {
  // Pass `owner` when `done` uses a component: the completion is then dropped if that component is
  // destroyed first. Without an owner, whatever `done` captures must stay valid by other means.
  static void Get(const std::string& url, WebRequests::Completion done, const Component* owner = nullptr,
                  WebRequestOptions options = {});
  static void GetTexture(const std::string& url, WebRequests::Completion done, const Component* owner = nullptr,
                         WebRequestOptions options = {});
  static void PostForm(const std::string& url, const WebForm& form, WebRequests::Completion done,
                       const Component* owner = nullptr, WebRequestOptions options = {});
  static void PostBody(const std::string& url, const std::string& body, const std::string& contentType,
                       WebRequests::Completion done, const Component* owner = nullptr, WebRequestOptions options = {});
  static std::string EscapeURL(std::string_view value);
};

}  // namespace engine
