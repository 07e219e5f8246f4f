#pragma once
// Signed-in sessions of the browser board, kept in the server's memory (a restart signs everyone
// out). A session's id is 32 random bytes from libsodium, sent to the browser only in its cookie;
// the server keys its sessions by a hash of the id, so that the lookup's timing tells nothing of
// the ids it holds. Each session has its own CSRF token, which every change must carry. A session
// ends when unused for `idle`, `lifetime` after sign-in, or at sign-out.
//
// Thread rules: every public member may be called from any thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/thread_annotations.h"
#include "server/accounts.h"

namespace tervalo {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

struct Session {
  std::string account;
  Role role = Role::kWriter;
  int mechanic = 0;
  std::string csrf;
  std::string secret;  // the account's secret at sign-in: a reset password ends the session
  std::chrono::steady_clock::time_point signed_in;
  std::chrono::steady_clock::time_point last_used;
};

// Why there is no session for an id.
enum class SessionEnd { kNone, kIdle, kLifetime };

class SessionStore {
 public:
  SessionStore(std::chrono::minutes idle, std::chrono::minutes lifetime, SteadyClock clock);

  // Opens a session for the account; its id.
  std::string Open(const Account& account);
  // The session of an id, marked as used now unless `touch` is false (a page's open event stream
  // is no use of the board); nothing when there is none, with why in `end` (kNone: never was, or
  // signed out).
  std::optional<Session> Use(const std::string& id, SessionEnd& end, bool touch = true);
  void Close(const std::string& id);
  size_t Count() const;

  // Sessions kept at most; the oldest goes first when more sign in.
  static constexpr size_t kMaxSessions = 10000;

 private:
  SessionEnd Ended(const Session& session, std::chrono::steady_clock::time_point now) const;
  void DropEnded(std::chrono::steady_clock::time_point now) REQUIRES(mutex_);

  const std::chrono::minutes idle_;
  const std::chrono::minutes lifetime_;
  SteadyClock clock_;
  mutable Mutex mutex_;
  std::map<std::string, Session> sessions_ GUARDED_BY(mutex_);  // by the hash of the id
};

}  // namespace tervalo
