#pragma once

namespace server {

class HttpService;
class PushService;

// The web side of pushed notifications, on the HTTP service:
//   POST /push_token.php  form user=<user name>&pass=<base64 of the password encrypted with the
//                         server's public key, as the sign-in sends it> (URL-encoded or multipart)
//                         -> 200 with a channel token; 403 for a wrong pair; 429 when throttled
//   GET  /gallopra.php?tago=<account id>&msgo=<text>&wtag=fbid&maqsad=<code>&mago=<information>
//                         with "Authorization: Bearer <channel token>"
//                         -> 200 sent or kept; 400 a bad field; 401 no token of a signed-in
//                         player; 403 not a friend; 429 too many
struct PushRoutes {
  static void Add(HttpService& http, PushService& push);
};

}  // namespace server
