/*
 * Keeps signed-in sessions in a map keyed by TokenSecret of the id rather than the id itself,
 * under one mutex. Open adds a session and Close removes one. Use looks one up and drops it on the
 * spot once it has outlived `idle` or `lifetime`.
 */
#include "server/sessions.h"

#include <algorithm>

namespace tervalo {

namespace {

// What the store keys a session by: the id itself never sits in the table.
std::string KeyOf(const std::string& id) { return TokenSecret(id); }

}  // namespace

SessionStore::SessionStore(std::chrono::minutes idle, std::chrono::minutes lifetime, SteadyClock clock)
    : idle_(idle), lifetime_(lifetime), clock_(std::move(clock)) {}

std::string SessionStore::Open(const Account& account) {
  const auto now = clock_();
  std::string id = RandomHex(32);
  Session session{account.name, account.role, account.mechanic, RandomHex(32), account.secret, now, now};
  const MutexLock lock(mutex_);
  // At the cap, ended sessions go first; if none has ended, the least recently used one is
  // evicted.
  if (sessions_.size() >= kMaxSessions) DropEnded(now);
  if (sessions_.size() >= kMaxSessions) {
    sessions_.erase(std::min_element(sessions_.begin(), sessions_.end(), [](const auto& a, const auto& b) {
      return a.second.last_used < b.second.last_used;
    }));
  }
  sessions_[KeyOf(id)] = std::move(session);
  return id;
}

std::optional<Session> SessionStore::Use(const std::string& id, SessionEnd& end, bool touch) {
  end = SessionEnd::kNone;
  // Ids of any other length are refused before hashing or locking.
  if (id.size() != 64) return std::nullopt;
  const auto now = clock_();
  const MutexLock lock(mutex_);
  const auto it = sessions_.find(KeyOf(id));
  if (it == sessions_.end()) return std::nullopt;
  end = Ended(it->second, now);
  if (end != SessionEnd::kNone) {
    sessions_.erase(it);
    return std::nullopt;
  }
  if (touch) it->second.last_used = now;
  return it->second;
}

void SessionStore::Close(const std::string& id) {
  const MutexLock lock(mutex_);
  sessions_.erase(KeyOf(id));
}

size_t SessionStore::Count() const {
  const MutexLock lock(mutex_);
  return sessions_.size();
}

SessionEnd SessionStore::Ended(const Session& session, std::chrono::steady_clock::time_point now) const {
  // Lifetime is checked first, so a session past both limits reports kLifetime.
  if (now - session.signed_in >= lifetime_) return SessionEnd::kLifetime;
  if (now - session.last_used >= idle_) return SessionEnd::kIdle;
  return SessionEnd::kNone;
}

void SessionStore::DropEnded(std::chrono::steady_clock::time_point now) {
  // This runs only from Open when full, so otherwise an ended session leaves only when its id is
  // next used.
  std::erase_if(sessions_, [&](const auto& entry) { return Ended(entry.second, now) != SessionEnd::kNone; });
}

}  // namespace tervalo
