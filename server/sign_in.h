#pragma once
// Signing in to the browser board: the accounts file (read again whenever it changed, so that
// `tervalo-server user ...` takes effect on a running server), the sessions, and the limits on
// failed attempts. A session lasts only while its account stays as it was when it signed in:
// a removed account, or one given a new password, is signed out at its next request.
//
// Thread rules: every public member may be called from any thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/thread_annotations.h"
#include "server/accounts.h"
#include "server/sessions.h"
#include "server/sign_in_limits.h"

namespace tervalo {

// Who asks, once signed in.
struct Caller {
  std::string account;
  Role role = Role::kWriter;
  int mechanic = 0;
  std::string csrf;
};

// The outcome of an attempt or a check: an HTTP status (200 when it went through) and a message
// for the person when not.
struct SignInAnswer {
  int status = 200;
  std::string message;
  int retry_after = 0;     // seconds, for 429
  std::string session_id;  // a new session's id, for the cookie
  std::optional<Caller> caller;
};

class SignIn {
 public:
  SignIn(std::filesystem::path accounts_file, std::chrono::minutes idle, std::chrono::minutes lifetime,
         SteadyClock clock);

  // Reads the accounts file; false with the reason when it cannot be read or is damaged.
  bool Start(std::string& error);
  // Whether the file holds any account: without one the server serves only this machine.
  bool HasAccounts();

  SignInAnswer WithPassword(const std::string& name, const std::string& password, const std::string& address);
  SignInAnswer WithToken(const std::string& token, const std::string& address);
  // The caller of a session id (from the cookie), or 401 with why there is none. `touch`: the
  // session counts as used now.
  SignInAnswer Check(const std::string& session_id, bool touch = true);
  void SignOut(const std::string& session_id);

  // The accounts as an admin sees them (no secrets), and the admin's changes to them; each
  // change is written to the file at once. False with the reason. An account is added, or given
  // a new secret, with `password`; a screen's account instead gets a new token, put in `token`
  // (the only time it is told: the file keeps its hash).
  std::vector<Account> Accounts();
  bool AddAccount(Account account, const std::string& password, std::string& token, std::string& error);
  bool ResetAccount(const std::string& name, const std::string& password, std::string& token, std::string& error);
  bool RemoveAccount(const std::string& name, std::string& error);

  // The hash cost of passwords set through AddAccount (tests make them fast).
  void SetHashCost(HashCost cost) { cost_ = cost; }

 private:
  // Reads the file again when it changed since it was read.
  void Reload() REQUIRES(mutex_);
  // Notes the file's time and size as those of the accounts now held.
  void NoteFileRead() REQUIRES(mutex_);
  SignInAnswer Opened(const Account& account, const std::string& address);
  // Makes one change of the file under its lock, on the accounts as they are now, and writes it.
  bool ChangeFile(const std::function<bool(AccountFile&, std::string&)>& change, std::string& error);

  SessionStore sessions_;
  SignInLimits limits_;
  HashCost cost_ = HashCost::kInteractive;
  Mutex mutex_;
  AccountFile file_ GUARDED_BY(mutex_);
  std::filesystem::file_time_type read_time_ GUARDED_BY(mutex_){};  // the file's time when read
  uintmax_t read_size_ GUARDED_BY(mutex_) = 0;
  std::string reload_error_ GUARDED_BY(mutex_);  // why the file could not be read again
  Mutex hashing_;  // one password check at a time: each takes 64 MiB for a tenth of a second
  std::string decoy_;   // a hash checked for names that are no account, so that they take as long
};

}  // namespace tervalo
