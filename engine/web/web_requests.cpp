/*
 * Runs HTTP requests on up to four worker threads and brings the results back to the main thread.
 * A public call builds a Job and queues it; a worker takes it, performs it in Run and posts the
 * completion to the world's main-thread queue. The mutex guards the job queue, the active clients,
 * the idle count and the stop flag. Destruction sets the flag, stops the active clients and joins
 * the workers.
 */
#include "engine/web/web_requests.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/traffic.hpp"
#include "engine/core/component.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/image_codec.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "engine/web/url.hpp"

namespace engine {

namespace {
constexpr int kMaxWorkers = 4;
using SteadyClock = std::chrono::steady_clock;

enum class Kind { Text, Texture, Form, Body };

// Holds its own copy of everything the request needs, because it outlives the call that made it.
struct Job {
  Kind kind;
  std::string url;
  WebForm form;
  std::string body;
  std::string contentType;
  WebRequestOptions options;
  WebRequests::Completion done;
  std::shared_ptr<const Liveness> owner;
  // Tells a request made without an owner, whose completion may run regardless, from one whose
  // owner must still be alive.
  bool owned = false;
};

// Error text for a status: 404 gives "HTTP/1.1 404 Not Found", while a status not listed here,
// such as 418, gives only "HTTP/1.1 418".
std::string StatusLine(int status) {
  const char* reason = status == 400   ? "Bad Request"
                       : status == 401 ? "Unauthorized"
                       : status == 403 ? "Forbidden"
                       : status == 404 ? "Not Found"
                       : status == 500 ? "Internal Server Error"
                       : status == 502 ? "Bad Gateway"
                       : status == 503 ? "Service Unavailable"
                                       : "";
  std::string line = "HTTP/1.1 " + std::to_string(status);
  return *reason ? line + " " + reason : line;
}

// httplib takes whole seconds and the remaining microseconds: 2.5 s is passed as 2 and 500000.
// Anything under a millisecond is raised to one.
void SetTimeouts(httplib::Client& c, float seconds) {
  auto us = static_cast<long long>(seconds * 1e6);
  if (us < 1000) us = 1000;
  c.set_connection_timeout(static_cast<time_t>(us / 1000000), static_cast<time_t>(us % 1000000));
  c.set_read_timeout(static_cast<time_t>(us / 1000000), static_cast<time_t>(us % 1000000));
  c.set_write_timeout(static_cast<time_t>(us / 1000000), static_cast<time_t>(us % 1000000));
}
}  // namespace

struct WebRequests::Impl {
  MainThreadQueue* queue = nullptr;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  std::vector<std::thread> workers;
  // Borrowed pointers to clients on the workers' stacks, each valid only between Register and
  // Unregister.
  std::vector<httplib::Client*> active;
  bool stopping = false;
  int idle = 0;
  // Atomic because pending() reads it without the mutex.
  std::atomic<int> pending{0};
  // Shared with the posted completions, which can outlive this object and need something they may
  // still read.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

  void Enqueue(Job job) {
    base::Traffic::NoteOut();
    // Counted before a worker can see the job, so the matching decrement cannot come first.
    ++pending;
    std::lock_guard lock(mutex);
    jobs.push_back(std::move(job));
    // Threads are started only on demand. With all four busy the notification wakes nobody, but a
    // worker looks at the queue again after its current job.
    if (idle == 0 && static_cast<int>(workers.size()) < kMaxWorkers) workers.emplace_back([this] { Work(); });
    else wake.notify_one();
  }

  // The lock is held except while waiting and while a job runs, so requests proceed in parallel.
  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle;
      wake.wait(lock, [this] { return stopping || !jobs.empty(); });
      --idle;
      if (stopping) return;
      Job job = std::move(jobs.front());
      jobs.pop_front();
      lock.unlock();
      WebResponse response = Run(job);
      // The completion goes to the main thread; it checks there that the world's requests and the
      // owner are still alive, since either may go before the queue runs. (Posted without holding
      // this lock: a completion may start another request.)
      queue->Post([alive = alive, job = std::move(job), response = std::move(response), this]() {
        // Must come first: once the flag is false, `this` may point to a destroyed Impl.
        if (!*alive) return;
        // Lowered before the owner check, so a dropped completion does not stay counted, and
        // `done` no longer sees its own request in pending().
        --pending;
        if (job.owned && (!job.owner || !job.owner->alive)) return;
        job.done(response);
      });
      lock.lock();
      if (stopping) return;
    }
  }

  // Refuses once stopping is set: Stop has then already gone through the active clients and would
  // miss this one.
  bool Register(httplib::Client* c) {
    std::lock_guard lock(mutex);
    if (stopping) return false;
    active.push_back(c);
    return true;
  }
  void Unregister(httplib::Client* c) {
    std::lock_guard lock(mutex);
    std::erase(active, c);
  }
  bool Stopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  // Performs one request on a worker thread. It reports failure through the response, so the
  // completion has one path for good and bad outcomes.
  WebResponse Run(Job& job) {
    WebResponse r;
    r.url = job.url;
    // Keeps the fields filled so far; an error status therefore still delivers its code, content
    // type and body.
    auto fail = [&](std::string text) {
      r.isError = true;
      r.error = std::move(text);
      return r;
    };
    auto url = Url::Parse(job.url);
    if (!url) return fail("unsupported or malformed address: " + job.url);
    httplib::Client client(url->origin());
    if (!client.is_valid()) return fail("cannot make a client for " + url->origin());
    float timeout = job.options.timeout > 0 ? job.options.timeout : 15;
    SetTimeouts(client, timeout);
    client.set_follow_location(job.options.followRedirects);
    client.set_keep_alive(false);
    if (!Register(&client)) return fail("request aborted");

    auto start = SteadyClock::now();
    auto deadline = start + std::chrono::microseconds(static_cast<long long>(timeout * 1e6));
    std::string body;
    bool tooBig = false, timedOut = false;
    httplib::Result result{nullptr, httplib::Error::Unknown};
    // Receives the body of text and texture requests piece by piece. Returning false makes httplib
    // abandon the transfer, and the two flags later tell why. The deadline is needed beside the
    // read timeout, which a server sending a few bytes at a time would never reach.
    auto receive = [&](const char* data, size_t n) {
      if (SteadyClock::now() > deadline) {
        timedOut = true;
        return false;
      }
      if (body.size() + n > job.options.maxBodyBytes) {
        tooBig = true;
        return false;
      }
      body.append(data, n);
      return true;
    };
    httplib::Headers headers;
    for (auto& [name, value] : job.options.headers) headers.emplace(name, value);
    if (job.kind == Kind::Form) {
      httplib::MultipartFormDataItems items;
      for (auto& f : job.form.fields()) items.push_back({f.name, f.value, f.fileName, f.contentType});
      result = client.Post(url->pathAndQuery, headers, items);
      if (result) body = result->body;
    } else if (job.kind == Kind::Body) {
      result = client.Post(url->pathAndQuery, headers, job.body, job.contentType);
      if (result) body = result->body;
    } else {
      result = client.Get(
          url->pathAndQuery, headers, [](const httplib::Response&) { return true; }, receive);
    }
    // Must happen before `client` leaves scope, or Stop could use a dangling pointer.
    Unregister(&client);

    if (!result) {
      double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
      // Checked first, because stopping the client also shows up as an ordinary network error.
      if (Stopping()) return fail("request aborted");
      if (tooBig) return fail("answer larger than " + std::to_string(job.options.maxBodyBytes) + " bytes");
      auto e = result.error();
      // httplib reports an expired read or write as a plain Read or Write error, so one that comes
      // after 90% of the timeout counts as a timeout: from 13.5 s on when it is 15.
      if (timedOut || e == httplib::Error::ConnectionTimeout ||
          ((e == httplib::Error::Read || e == httplib::Error::Write) && elapsed >= timeout * 0.9))
        return fail("Request timeout");
      if (e == httplib::Error::Connection) return fail("Cannot connect to destination host");
      return fail("network error: " + httplib::to_string(e));
    }
    r.responseCode = result->status;
    r.contentType = result->get_header_value("Content-Type");
    r.text = std::move(body);
    if (r.responseCode >= 400) return fail(StatusLine(r.responseCode));
    if (job.kind == Kind::Texture) {
      std::string why;
      r.texture = ImageCodec::Decode(r.text, &why);
      if (!r.texture) return fail("picture could not be read: " + why);
    }
    return r;
  }

  // Queued jobs are discarded without their completions. The lock is released before the joins
  // because the workers need it to leave Work.
  void Stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      *alive = false;
      for (auto* c : active) c->stop();
      jobs.clear();
    }
    wake.notify_all();
    for (auto& t : workers)
      if (t.joinable()) t.join();
  }
};

// The world being built must be the current one, since its queue is taken here. Only a pointer is
// kept, so the queue has to outlive the workers.
WebRequests::WebRequests() : impl_(std::make_shared<Impl>()) { impl_->queue = &World::Current().mainThreadQueue(); }

WebRequests::~WebRequests() { impl_->Stop(); }

int WebRequests::pending() const { return impl_->pending.load(); }

namespace {
// Takes the owner's liveness on the calling thread; workers never touch the component itself.
Job MakeJob(Kind kind, const std::string& url, WebRequests::Completion done, const Component* owner,
            WebRequestOptions options) {
  Job j;
  j.kind = kind;
  j.url = url;
  j.done = std::move(done);
  j.options = options;
  if (owner) {
    j.owner = owner->liveness();
    j.owned = true;
  }
  return j;
}
}  // namespace

void WebRequests::Get(const std::string& url, Completion done, const Component* owner, WebRequestOptions options) {
  impl_->Enqueue(MakeJob(Kind::Text, url, std::move(done), owner, options));
}

void WebRequests::GetTexture(const std::string& url, Completion done, const Component* owner,
                             WebRequestOptions options) {
  impl_->Enqueue(MakeJob(Kind::Texture, url, std::move(done), owner, options));
}

void WebRequests::PostForm(const std::string& url, const WebForm& form, Completion done, const Component* owner,
                           WebRequestOptions options) {
  Job j = MakeJob(Kind::Form, url, std::move(done), owner, options);
  // Copied, so the caller may change or drop its form as soon as the call returns.
  j.form = form;
  impl_->Enqueue(std::move(j));
}

void WebRequests::PostBody(const std::string& url, const std::string& body, const std::string& contentType,
                           Completion done, const Component* owner, WebRequestOptions options) {
  Job j = MakeJob(Kind::Body, url, std::move(done), owner, std::move(options));
  j.body = body;
  j.contentType = contentType;
  impl_->Enqueue(std::move(j));
}

}  // namespace engine
