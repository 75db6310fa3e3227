#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/system.hpp"
#include "engine/web/web_form.hpp"
#include "engine/web/web_response.hpp"

namespace engine {

class Component;

struct WebRequestOptions {
  float timeout = 15;               // seconds for the whole request
  size_t maxBodyBytes = 16u << 20;  // longer answers fail
  bool followRedirects = true;
  // Extra request headers (name, value), e.g. an Authorization header.
  std::vector<std::pair<std::string, std::string>> headers;
};

// Asynchronous HTTP for one world. Requests run on worker threads; the completion runs on the
// world's main thread (through its main-thread queue, at the start of a frame). It never runs
// after the world is gone, nor after the component given as `owner` has been destroyed.
class WebRequests : public System {
 public:
  using Completion = std::function<void(const WebResponse&)>;

  WebRequests();
  ~WebRequests() override;

  void Get(const std::string& url, Completion done, const Component* owner = nullptr, WebRequestOptions options = {});
  // Downloads a PNG or JPEG and decodes it (off the main thread); a picture that does not decode is
  // an error.
  void GetTexture(const std::string& url, Completion done, const Component* owner = nullptr,
                  WebRequestOptions options = {});
  void PostForm(const std::string& url, const WebForm& form, Completion done, const Component* owner = nullptr,
                WebRequestOptions options = {});

  // POSTs `body` as it stands with the given content type (e.g. a url-encoded form).
  void PostBody(const std::string& url, const std::string& body, const std::string& contentType, Completion done,
                const Component* owner = nullptr, WebRequestOptions options = {});

  // Requests started and not yet completed on the main thread.
  int pending() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
