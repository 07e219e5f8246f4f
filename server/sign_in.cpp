/*
 * Handles sign-in by password or by a screen's token, the check of a session on each request, and
 * the admin's changes to the accounts file. Each attempt first asks limits_ whether it must wait.
 * It then copies the account out under mutex_, after Reload has picked up any change to the file,
 * and checks the secret. On success, Opened clears the failure counts and opens a session.
 * Password hashing runs under hashing_ alone, never while mutex_ is held. Changes go through
 * ChangeFile, which edits a copy under mutex_ and the file lock and adopts that copy only once it
 * is saved.
 */
#include "server/sign_in.h"

#include <cstdio>

namespace tervalo {

namespace {

// Waits under two minutes are told in seconds, longer ones in minutes rounded up: 90 s gives "90
// seconds", 120 s gives (120 + 59) / 60 = "2 minutes", and 121 s gives "3 minutes".
std::string WaitText(std::chrono::seconds wait) {
  const auto s = wait.count();
  if (s < 120) return std::to_string(s) + " seconds";
  return std::to_string((s + 59) / 60) + " minutes";
}

SignInAnswer Refusal(int status, std::string message) {
  SignInAnswer answer;
  answer.status = status;
  answer.message = std::move(message);
  return answer;
}

}  // namespace

SignIn::SignIn(std::filesystem::path accounts_file, std::chrono::minutes idle, std::chrono::minutes lifetime,
               SteadyClock clock)
    : sessions_(idle, lifetime, clock), limits_(clock), file_(std::move(accounts_file)) {}

bool SignIn::Start(std::string& error) {
  if (!StartSodium()) {
    error = "libsodium could not start (no source of random bytes)";
    return false;
  }
  // The decoy is the hash of a random string, so a sign-in password is not expected to match it;
  // it is made before mutex_ is taken because hashing is slow.
  decoy_ = HashPassword(RandomHex(16));
  const MutexLock lock(mutex_);
  // Time and size are noted before the file is read. A write landing between the two leaves the
  // noted time older than the file's, so the next Reload reads the file again.
  NoteFileRead();
  return file_.Load(error);
}

void SignIn::NoteFileRead() {
  std::error_code ignored;
  // For a missing file, these overloads give file_time_type::min() and the largest uintmax_t,
  // which a file that appears later will not match.
  read_time_ = std::filesystem::last_write_time(file_.path(), ignored);
  read_size_ = std::filesystem::file_size(file_.path(), ignored);
}

void SignIn::Reload() {
  std::error_code missing;
  const auto time = std::filesystem::last_write_time(file_.path(), missing);
  const uintmax_t size = missing ? 0 : std::filesystem::file_size(file_.path(), missing);
  if (!missing && time == read_time_ && size == read_size_) return;
  // With no file and no accounts held there is nothing to drop, so nothing is read.
  if (missing && file_.accounts().empty()) return;
  AccountFile fresh(file_.path());
  std::string error;
  if (!fresh.Load(error)) {
    // The accounts read last stay in force; the admin is told once for each damaged state.
    if (error != reload_error_) std::fprintf(stderr, "accounts: %s; the accounts read before stay in force\n", error.c_str());
    reload_error_ = error;
    return;
  }
  reload_error_.clear();
  file_ = std::move(fresh);
  read_time_ = time;
  read_size_ = size;
}

bool SignIn::HasAccounts() {
  const MutexLock lock(mutex_);
  Reload();
  return !file_.accounts().empty();
}

SignInAnswer SignIn::Opened(const Account& account, const std::string& address) {
  limits_.Succeeded(account.name, address);
  SignInAnswer answer;
  answer.session_id = sessions_.Open(account);
  SessionEnd unused;
  // Use is called only to read the new session's csrf token; if no session comes back, csrf stays
  // empty.
  const auto session = sessions_.Use(answer.session_id, unused);
  answer.caller = Caller{account.name, account.role, account.mechanic, session ? session->csrf : ""};
  return answer;
}

SignInAnswer SignIn::WithPassword(const std::string& given_name, const std::string& password, const std::string& address) {
  // No account's name is longer than 32 characters: a longer one is counted by its start, so that
  // the counts of failures stay small whatever is sent.
  const std::string name = given_name.substr(0, 33);
  // Cutting at 33 characters rather than 32 keeps an overlong name from sharing the count of a
  // real 32-character account. An attempt refused here is not counted as a failure, so retrying
  // during the wait does not lengthen it.
  if (const auto wait = limits_.Check(name, address); wait.seconds.count() > 0) {
    SignInAnswer answer = Refusal(429, "Too many failed sign-ins " +
                                           (wait.for_account ? "for " + name : std::string("from this computer")) +
                                           ": try again in " + WaitText(wait.seconds) + ".");
    answer.retry_after = static_cast<int>(wait.seconds.count());
    return answer;
  }
  std::optional<Account> account;
  {
    const MutexLock lock(mutex_);
    Reload();
    if (const Account* found = file_.Find(name)) account = *found;
  }
  bool matches = false;
  {
    const MutexLock lock(hashing_);
    if (account) {
      matches = PasswordMatches(*account, password);
    } else {
      // A name that is no account takes as long as one: the answer's time does not tell.
      PasswordMatches({"", Role::kWriter, 0, decoy_}, password);
    }
  }
  if (!matches) {
    limits_.Failed(name, address);
    return Refusal(401, "The name or the password is wrong.");
  }
  return Opened(*account, address);
}

SignInAnswer SignIn::WithToken(const std::string& token, const std::string& address) {
  const std::string key = "screen token";
  // Every token attempt shares the key "screen token", so only the address's wait is honoured: a
  // wait on the shared key itself would hold back every screen from every address.
  if (const auto wait = limits_.Check(key, address); wait.seconds.count() > 0 && !wait.for_account) {
    SignInAnswer answer = Refusal(429, "Too many failed sign-ins from this computer: try again in " + WaitText(wait.seconds) + ".");
    answer.retry_after = static_cast<int>(wait.seconds.count());
    return answer;
  }
  std::optional<Account> account;
  {
    const MutexLock lock(mutex_);
    Reload();
    if (const Account* found = file_.FindByToken(token)) account = *found;
  }
  if (!account) {
    limits_.Failed(key, address);
    return Refusal(401, "This screen's token is not (or no longer) known: ask the admin for the screen's address again.");
  }
  return Opened(*account, address);
}

SignInAnswer SignIn::Check(const std::string& session_id, bool touch) {
  SessionEnd end = SessionEnd::kNone;
  const auto session = sessions_.Use(session_id, end, touch);
  if (!session) {
    switch (end) {
      case SessionEnd::kIdle: return Refusal(401, "You were signed out after a while without use: sign in again.");
      case SessionEnd::kLifetime: return Refusal(401, "Your session has ended (sessions last a working day): sign in again.");
      case SessionEnd::kNone: break;
    }
    return Refusal(401, "Sign in to use the board.");
  }
  {
    const MutexLock lock(mutex_);
    Reload();
    // The session is compared with the account as the file holds it now. A removed account, a new
    // secret, or a changed role or mechanic number closes the session at this request.
    const Account* account = file_.Find(session->account);
    if (account == nullptr || account->secret != session->secret || account->role != session->role ||
        account->mechanic != session->mechanic) {
      sessions_.Close(session_id);
      return Refusal(401, "Your account was changed or removed: sign in again.");
    }
  }
  SignInAnswer answer;
  answer.caller = Caller{session->account, session->role, session->mechanic, session->csrf};
  return answer;
}

void SignIn::SignOut(const std::string& session_id) { sessions_.Close(session_id); }

std::vector<Account> SignIn::Accounts() {
  const MutexLock lock(mutex_);
  Reload();
  std::vector<Account> accounts = file_.accounts();
  for (Account& account : accounts) account.secret.clear();
  return accounts;
}

bool SignIn::ChangeFile(const std::function<bool(AccountFile&, std::string&)>& change, std::string& error) {
  const MutexLock lock(mutex_);
  // mutex_ is taken before the file lock, so changes within this process queue on mutex_, while
  // one held by the user command is met with kBusy instead of a wait.
  const AccountFileLock file_lock(file_.path());
  if (!file_lock.held()) return error = AccountFileLock::kBusy, false;
  Reload();
  // Working on a copy leaves file_ untouched when the change or the save fails.
  AccountFile changed = file_;
  if (!change(changed, error) || !changed.Save(error)) return false;
  file_ = std::move(changed);
  // Noting the written file's time and size keeps the next Reload from reading this server's own
  // write back.
  NoteFileRead();
  return true;
}

bool SignIn::AddAccount(Account account, const std::string& password, std::string& token, std::string& error) {
  std::string made;
  auto secret = MakeSecret(account.role, password, cost_, made, error);
  if (!secret) return false;
  account.secret = std::move(*secret);
  if (!ChangeFile([&](AccountFile& file, std::string& why) { return file.Add(std::move(account), why); }, error)) {
    return false;
  }
  // token is filled only once the file is saved, so a failed add never hands out a token that
  // works nowhere.
  token = made;
  return true;
}

bool SignIn::ResetAccount(const std::string& name, const std::string& password, std::string& token,
                          std::string& error) {
  std::optional<Role> role;
  {
    const MutexLock lock(mutex_);
    Reload();
    if (const Account* account = file_.Find(name)) role = account->role;
  }
  if (!role) return error = "there is no account " + name, false;
  // The secret is made outside the lock (a password's hash takes a tenth of a second); an account
  // given another role meanwhile is not given a secret of the old role's kind.
  std::string made;
  auto secret = MakeSecret(*role, password, cost_, made, error);
  if (!secret) return false;
  const bool changed = ChangeFile(
      [&](AccountFile& file, std::string& why) {
        const Account* now = file.Find(name);
        if (now != nullptr && now->role != *role) return why = "the account " + name + " was changed meanwhile; try again", false;
        return file.SetSecret(name, std::move(*secret), why);
      },
      error);
  if (changed) token = made;
  return changed;
}

bool SignIn::RemoveAccount(const std::string& name, std::string& error) {
  return ChangeFile([&](AccountFile& file, std::string& why) { return file.Remove(name, why); }, error);
}

}  // namespace tervalo
