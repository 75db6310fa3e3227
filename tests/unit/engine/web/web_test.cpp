/*
 * Runs web requests against a small HTTP server on loopback, then checks URL escaping and parsing
 * without any network. A request goes out at once, but its completion is called only while the
 * world runs a frame, so the tests pump frames until an answer is in. The server answers on its
 * own threads with fixed pictures, errors, a delayed reply and an echo of posted form data.
 * Besides the answers, the tests check which thread completions run on and that none reach a
 * destroyed component or world.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <jpeglib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/image_codec.hpp"
#include "engine/web/url.hpp"
#include "engine/web/web_request.hpp"

using namespace engine;

namespace {

std::string Jpeg(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null pointer and size 0, libjpeg allocates the buffer itself and grows it as needed;
  // the caller has to free it.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that must be set first, and the quality
  // after them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // The picture has a single colour, so one row serves for every scanline.
  std::vector<unsigned char> row(w * 3);
  for (int x = 0; x < w; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
  while (info.next_scanline < info.image_height) {
    unsigned char* rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Finishing flushes the last data and sets the final pointer and size, so the bytes are copied
  // only after it.
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  jpeg_destroy_compress(&info);
  free(out);
  return bytes;
}

std::string Png(int w, int h, Color c) {
  auto bytes = ImageCodec::EncodePng(Texture(w, h, c));
  return std::string(bytes.begin(), bytes.end());
}

// A port on loopback that nothing listens on.
int ClosedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the zeroed address is 0, which asks the system to pick a free one; getsockname
  // then tells which it was.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// The feed server of a test, on a free loopback port.
class FeedServer {
 public:
  FeedServer() {
    server_.Get("/feed.json", [](const httplib::Request& req, httplib::Response& res) {
      // The app parameter comes back decoded as the id, so a test can tell whether its escaping
      // survived the trip.
      res.set_content("true_0_[{\"name\":\"A\",\"id\":\"" + req.get_param_value("app") + "\"}]", "text/plain");
    });
    server_.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(Png(4, 3, Color::red()), "image/png");
    });
    server_.Get("/pic.jpg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(Jpeg(16, 8, 0, 0, 255), "image/jpeg");
    });
    server_.Get("/junk.jpg", [](const httplib::Request&, httplib::Response& res) {
      // The content type claims a JPEG and the status is 200, so only decoding the body can reveal
      // the failure.
      res.set_content("<html>not a picture</html>", "image/jpeg");
    });
    server_.Get("/boom", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("trouble", "text/plain");
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      res.set_content("late", "text/plain");
    });
    server_.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
      auto file = req.get_file_value("picture");
      auto name = req.get_file_value("name");
      res.set_content(
          name.content + ":" + file.filename + ":" + file.content_type + ":" + std::to_string(file.content.size()),
          "text/plain");
    });
    // Binding happens on this thread, so the port is known before the listener starts. The
    // constructor then waits until the server runs, and a test can send its first request at once.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FeedServer() {
    // Stopping makes the listen call return, which lets the join finish; a std::thread destroyed
    // while still joinable would end the program.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

struct WebTest : ::testing::Test {
  // Declared before the world, the server is destroyed after it and is still there while the world
  // shuts down.
  FeedServer server;
  World world{WorldOptions::Quiet()};

  // Runs frames until the request completes (real time passes while the simulated frames run).
  std::optional<WebResponse> Fetch(void (*start)(const std::string&, WebRequests::Completion), const std::string& url) {
    std::optional<WebResponse> got;
    // The result stays empty if no answer comes within the wait, so callers assert on it before
    // reading it.
    start(url, [&](const WebResponse& r) { got = r; });
    Wait([&] { return got.has_value(); });
    return got;
  }
  void Wait(const std::function<bool()>& done) {
    // The deadline is in real time, so a lost answer fails the test instead of hanging it. Nothing
    // tells the caller that time ran out; it has to check its own condition again.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
      world.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

// These wrappers give both calls the one signature Fetch takes as a function pointer; the calls
// themselves accept more arguments, such as an owner and options.
void GetText(const std::string& url, WebRequests::Completion done) { WebRequest::Get(url, std::move(done)); }
void GetPicture(const std::string& url, WebRequests::Completion done) { WebRequest::GetTexture(url, std::move(done)); }

TEST_F(WebTest, TextAndPictures) {
  // Unescaped, the & would end the parameter and the server would see only the part before it.
  auto text = Fetch(GetText, server.Url("/feed.json?app=" + WebRequest::EscapeURL("horse race&x")));
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->isError) << text->error;
  EXPECT_EQ(text->responseCode, 200);
  EXPECT_EQ(text->text, "true_0_[{\"name\":\"A\",\"id\":\"horse race&x\"}]");

  auto png = Fetch(GetPicture, server.Url("/pic.png"));
  ASSERT_TRUE(png && png->texture) << (png ? png->error : "no answer");
  EXPECT_EQ(png->texture->width(), 4);
  // Pixel (3, 2) is the far corner of the 4×3 picture. PNG is lossless, so the colour must match
  // exactly.
  EXPECT_EQ(png->texture->GetPixel(3, 2), Color::red());

  auto jpg = Fetch(GetPicture, server.Url("/pic.jpg"));
  ASSERT_TRUE(jpg && jpg->texture) << (jpg ? jpg->error : "no answer");
  EXPECT_EQ(jpg->texture->width(), 16);
  EXPECT_EQ(jpg->texture->height(), 8);
  // JPEG is lossy, so the blue is checked against limits rather than for equality.
  Color c = jpg->texture->GetPixel(8, 4);
  EXPECT_LT(c.r, 0.1f);
  EXPECT_GT(c.b, 0.9f);
}

TEST_F(WebTest, FailuresAreErrorsWithTheirStatus) {
  struct Case {
    std::string url;
    bool picture;
    // Status 0 stands for no HTTP answer at all, as with a refused connection or an address that
    // cannot be requested.
    int status;
    const char* errorPart;
  };
  const Case cases[] = {
      {server.Url("/missing"), false, 404, "404"},
      {server.Url("/boom"), false, 500, "500"},
      {server.Url("/missing.jpg"), true, 404, "404"},
      {server.Url("/junk.jpg"), true, 200, "picture could not be read"},
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/feed.json", false, 0, "Cannot connect"},
      {"market://details?id=x", false, 0, "unsupported or malformed address"},
  };
  for (const auto& c : cases) {
    // The same table goes through both kinds of request, since a picture can also fail after a
    // good status, when its bytes do not decode.
    auto r = Fetch(c.picture ? GetPicture : GetText, c.url);
    ASSERT_TRUE(r) << c.url;
    EXPECT_TRUE(r->isError) << c.url;
    EXPECT_EQ(r->responseCode, c.status) << c.url;
    EXPECT_NE(r->error.find(c.errorPart), std::string::npos) << c.url << ": " << r->error;
    EXPECT_EQ(r->texture, nullptr);
  }
}

TEST_F(WebTest, TimeoutAndFormPost) {
  std::optional<WebResponse> slow;
  WebRequestOptions quick;
  // The server holds its reply to /slow for 0.8 s, so a limit of 0.3 s runs out well before it.
  quick.timeout = 0.3f;
  WebRequest::Get(
      server.Url("/slow"), [&](const WebResponse& r) { slow = r; }, nullptr, quick);
  Wait([&] { return slow.has_value(); });
  ASSERT_TRUE(slow);
  EXPECT_TRUE(slow->isError);
  EXPECT_EQ(slow->error, "Request timeout");

  WebForm form;
  form.AddField("name", "shot");
  form.AddBinaryData("picture", Png(2, 2, Color::green()), "shot.png", "image/png");
  std::optional<WebResponse> posted;
  WebRequest::PostForm(server.Url("/upload"), form, [&](const WebResponse& r) { posted = r; });
  Wait([&] { return posted.has_value(); });
  ASSERT_TRUE(posted);
  EXPECT_FALSE(posted->isError) << posted->error;
  // The server replies with the field, file name, type and byte count, so one string checks every
  // part of the form.
  EXPECT_EQ(posted->text, "shot:shot.png:image/png:" + std::to_string(Png(2, 2, Color::green()).size()));
}

TEST_F(WebTest, CompletionsRunOnTheMainThreadAndNeverForTheDeparted) {
  // Completions run inside a frame on this thread, never on a worker.
  const auto mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  bool done = false;
  WebRequest::Get(server.Url("/feed.json"), [&](const WebResponse&) {
    ranOn = std::this_thread::get_id();
    done = true;
  });
  // This leaves a loopback answer time to arrive; with no frame run, it must still not be
  // delivered.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done) << "nothing runs between frames";
  Wait([&] { return done; });
  EXPECT_EQ(ranOn, mainThread);

  // The requesting component is destroyed before the answer: no call.
  struct Panel : Component {};
  auto* panel = GameObject::Create("HomeAds")->AddComponent<Panel>();
  bool called = false;
  WebRequest::Get(
      server.Url("/feed.json"), [&](const WebResponse&) { called = true; }, panel);
  engine::Destroy(&panel->gameObject());
  auto& requests = world.GetSystem<WebRequests>();
  // Waiting until nothing is pending makes the check mean something: the request is over, so the
  // missing call is not just a late one.
  Wait([&] { return requests.pending() == 0; });
  EXPECT_FALSE(called);

  // The world goes while a slow request is out: the request is abandoned, nothing runs later.
  {
    // The inner world is destroyed at the end of the block, after one frame and long before the
    // 0.8 s reply. The flag lives outside the block, so a stray late call would show up in it.
    World other(WorldOptions::Quiet());
    WebRequest::Get(server.Url("/slow"), [&](const WebResponse&) { called = true; });
    other.RunFrames(1);
  }
  world.RunFrames(2);
  EXPECT_FALSE(called);
}

TEST(UrlTest, EscapingAndParsing) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Escaping works on bytes, so é, two bytes in UTF-8, becomes two escapes. A space turns into %20
  // and a literal plus into %2B, and unescaping must give the input back.
  for (const Case& c : {Case{"abc-_.~XYZ09", "abc-_.~XYZ09"}, Case{"a b&c=d", "a%20b%26c%3Dd"},
                        Case{"\xc3\xa9/+?", "%C3%A9%2F%2B%3F"}, Case{"", ""}}) {
    EXPECT_EQ(Url::EscapeDataString(c.in), c.out);
    EXPECT_EQ(Url::UnescapeDataString(c.out), c.in);
  }
  auto u = Url::Parse("HTTP://Example.com:8080/a/b?x=1#frag");
  ASSERT_TRUE(u);
  // Scheme and host are lowered to one spelling and the port is kept; the fragment appears in
  // neither part.
  EXPECT_EQ(u->origin(), "http://example.com:8080");
  EXPECT_EQ(u->pathAndQuery, "/a/b?x=1");
  // Refused are other schemes, an empty host, a user name and password, a port above 65535, a
  // space in the host, and a line break, which would split the request line if it were sent.
  for (const char* bad : {"ftp://x/", "http://", "http://user:pw@host/", "http://host:99999/", "http://ho st/",
                          "http://host/a\r\nX: y", "market://details?id=x"})
    EXPECT_FALSE(Url::Parse(bad)) << bad;
}

}  // namespace
