/*
 * Static shorthands that look up the WebRequests system of the current world and hand the request
 * on. They return once it is queued; the result comes later through the completion.
 */
#include "engine/web/web_request.hpp"

#include "engine/core/world.hpp"
#include "engine/web/url.hpp"

namespace engine {

// The world is looked up at each call, so one must be current on the calling thread.
void WebRequest::Get(const std::string& url, WebRequests::Completion done, const Component* owner,
                     WebRequestOptions options) {
  World::Current().GetSystem<WebRequests>().Get(url, std::move(done), owner, options);
}

void WebRequest::GetTexture(const std::string& url, WebRequests::Completion done, const Component* owner,
                            WebRequestOptions options) {
  World::Current().GetSystem<WebRequests>().GetTexture(url, std::move(done), owner, options);
}

void WebRequest::PostForm(const std::string& url, const WebForm& form, WebRequests::Completion done,
                          const Component* owner, WebRequestOptions options) {
  World::Current().GetSystem<WebRequests>().PostForm(url, form, std::move(done), owner, options);
}

// The body is not encoded here: the caller escapes the values of a url-encoded form first.
void WebRequest::PostBody(const std::string& url, const std::string& body, const std::string& contentType,
                          WebRequests::Completion done, const Component* owner, WebRequestOptions options) {
  World::Current().GetSystem<WebRequests>().PostBody(url, body, contentType, std::move(done), owner,
                                                     std::move(options));
}

// Needs no world. "a b&c" becomes "a%20b%26c".
std::string WebRequest::EscapeURL(std::string_view value) { return Url::EscapeDataString(value); }

}  // namespace engine
