/*
 * Delivers notes to the listening devices of an account or queues them until one listens. Push()
 * tries the devices first and queues only when it reached none; AddDevice() empties the queue into
 * the new device. Sessions are held weakly, so the hub keeps no connection alive, and total_ must
 * change with every note that enters or leaves waiting_.
 */
#include "server/push/push_hub.hpp"

#include <algorithm>

#include "net/message_writer.hpp"
#include "net/push_subjects.hpp"
#include "server/session.hpp"

namespace server {

void PushHub::Send(Session& device, const net::PushNote& note) {
  net::MessageWriter w;
  net::WritePushNote(w, note);
  device.Send(net::PushSubjects::Notification, w);
}

void PushHub::AddDevice(std::int64_t account, const std::shared_ptr<Session>& device, Clock::time_point now) {
  auto& list = devices_[account];
  std::erase_if(list, [](const std::weak_ptr<Session>& d) {
    auto s = d.lock();
    return !s || s->Stopped();
  });
  // Tagged again (the game sets its tag at every start): it listens already.
  if (std::any_of(list.begin(), list.end(), [&device](const std::weak_ptr<Session>& d) { return d.lock() == device; }))
    return;
  // Ended sessions were removed above and do not count here. With four live ones the first is
  // taken off the list before its Stop(), whose handling may call RemoveDevice() for the same
  // account.
  while (list.size() >= DevicesPerAccount) {
    auto first = list.front().lock();
    list.erase(list.begin());
    if (first) first->Stop("a newer device of the same account listens");
  }
  list.push_back(device);
  DropExpired(account, now);
  const auto it = waiting_.find(account);
  if (it == waiting_.end()) return;
  for (const auto& kept : it->second) Send(*device, kept.note);
  total_ -= it->second.size();
  waiting_.erase(it);
}

void PushHub::RemoveDevice(std::int64_t account, const Session& device) {
  const auto it = devices_.find(account);
  if (it == devices_.end()) return;
  std::erase_if(it->second, [&device](const std::weak_ptr<Session>& d) {
    auto s = d.lock();
    return !s || s.get() == &device;
  });
  if (it->second.empty()) devices_.erase(it);
}

std::size_t PushHub::Push(std::int64_t account, const net::PushNote& note, Clock::time_point now) {
  std::size_t reached = 0;
  if (const auto it = devices_.find(account); it != devices_.end()) {
    // Loops over a copy, so a change to the list while sending does not upset the iteration.
    for (const auto& d : std::vector(it->second)) {
      if (auto s = d.lock(); s && !s->Stopped()) {
        Send(*s, note);
        ++reached;
      }
    }
  }
  if (reached > 0) return reached;
  DropExpired(account, now);
  // Comes before the queue is looked up: dropping the oldest note may erase a whole queue, even
  // this account's, and would leave the reference dangling.
  if (total_ >= Total) DropOldestOverall();
  auto& queue = waiting_[account];
  if (queue.size() >= PerAccount) {
    queue.pop_front();
    --total_;
  }
  // Every note gets the same lifetime, so each queue is ordered by expiry and the drop methods
  // need to look only at its front.
  queue.push_back({note, now + keep_});
  ++total_;
  return 0;
}

bool PushHub::Listening(std::int64_t account) const {
  const auto it = devices_.find(account);
  if (it == devices_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [](const auto& d) { return !d.expired(); });
}

std::size_t PushHub::Waiting(std::int64_t account) const {
  const auto it = waiting_.find(account);
  return it == waiting_.end() ? 0 : it->second.size();
}

void PushHub::DropExpired(std::int64_t account, Clock::time_point now) {
  const auto it = waiting_.find(account);
  if (it == waiting_.end()) return;
  auto& queue = it->second;
  while (!queue.empty() && queue.front().expires <= now) {
    queue.pop_front();
    --total_;
  }
  if (queue.empty()) waiting_.erase(it);
}

void PushHub::DropOldestOverall() {
  auto oldest = waiting_.end();
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    if (!it->second.empty() &&
        (oldest == waiting_.end() || it->second.front().expires < oldest->second.front().expires))
      oldest = it;
  }
  if (oldest == waiting_.end()) return;
  oldest->second.pop_front();
  --total_;
  if (oldest->second.empty()) waiting_.erase(oldest);
}

}  // namespace server
