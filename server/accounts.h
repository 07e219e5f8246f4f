#pragma once
// The browser board's accounts: who may sign in, in which role, kept in one text file on the
// server (one account a line, name, role, mechanic number and the password's hash, separated by
// tabs). Passwords are kept only as libsodium's Argon2id hash strings (crypto_pwhash_str): salted,
// slow, and carrying their own cost, so a hash made at one cost is still checked after the cost
// changes. A screen's account has no password but a long random token, kept as a BLAKE2b hash: a
// token of 256 random bits cannot be guessed, so a fast hash is enough and lets the token find
// its account.
//
// Thread rules: an AccountFile is used by one thread at a time; the server guards its own.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tervalo {

// What an account may do on the board.
//   writer:   sees every lane, moves jobs, sends them back, undoes, prints any mechanic's sheet
//   mechanic: sees his own list and prints his own sheet (tied to his mechanic number); no moves
//   screen:   sees every lane, read-only (a shop-floor screen, signed in by its token)
//   admin:    sees every lane and keeps the accounts; no moves
enum class Role { kWriter, kMechanic, kScreen, kAdmin };

const char* RoleName(Role role);
std::optional<Role> ParseRole(const std::string& text);

struct Account {
  std::string name;
  Role role = Role::kWriter;
  int mechanic = 0;    // the mechanic's number, for a mechanic's account; 0 otherwise
  std::string secret;  // the password's hash string, or "token:" and the token's hash for a screen
  friend bool operator==(const Account&, const Account&) = default;
};

// How slow a password's hash is made. kInteractive is libsodium's choice for sign-ins (64 MiB,
// about a tenth of a second); kFast is for tests only.
enum class HashCost { kInteractive, kFast };

// Starts libsodium once; false when it cannot (no source of random bytes).
bool StartSodium();

// The hash string of a password; empty when libsodium cannot make it (out of memory).
std::string HashPassword(const std::string& password, HashCost cost = HashCost::kInteractive);
// Whether `password` is the one `account` was given; always false for a screen's account.
bool PasswordMatches(const Account& account, const std::string& password);
// Whether `token` is the screen token of `account`; always false for other roles.
bool TokenMatches(const Account& account, const std::string& token);
// A new screen token (64 hex digits from libsodium's randombytes) and what the file keeps of it.
std::string NewScreenToken();
std::string TokenSecret(const std::string& token);

// Random bytes as hex digits: session ids and CSRF tokens.
std::string RandomHex(size_t bytes);
// Compares two texts in time that does not depend on where they differ.
bool SameSecret(const std::string& a, const std::string& b);

// Why a name cannot be an account's, or nothing: 1 to 32 of a-z, 0-9, '.', '_' and '-',
// starting with a letter or digit.
std::optional<std::string> RefuseAccountName(const std::string& name);
// Why a password is refused, or nothing: at least 8 characters, no line breaks.
std::optional<std::string> RefusePassword(const std::string& password);

// What the accounts file keeps of a new secret for an account of `role`: a screen gets a new
// token (put in `token`, the only place it is ever told; the file keeps its hash), any other
// account the hash of `password`. Nothing, with the reason in `error`, when the password is
// refused or cannot be hashed.
std::optional<std::string> MakeSecret(Role role, const std::string& password, HashCost cost, std::string& token,
                                      std::string& error);

// Keeps other changes of an accounts file out while one is made (read, changed, written): the
// user command and a running server's admin both change it. An flock on FILE.lock, waited for
// about a second; `held()` false when another change kept it that long.
class AccountFileLock {
 public:
  explicit AccountFileLock(const std::filesystem::path& accounts_file);
  ~AccountFileLock();
  AccountFileLock(const AccountFileLock&) = delete;
  AccountFileLock& operator=(const AccountFileLock&) = delete;
  bool held() const { return held_; }

  static constexpr char kBusy[] = "another change of the accounts is being made; try again in a moment";

 private:
  int fd_ = -1;
  bool held_ = false;
};

// The accounts as the file holds them.
class AccountFile {
 public:
  explicit AccountFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }

  // Reads the file; a missing file holds no accounts. False with the reason (naming the file and
  // the line) when it cannot be read or a line is wrong.
  bool Load(std::string& error);
  // Writes the accounts to a new file beside the old one (mode 0600, owned as the folder is when
  // written by root, so that the server's own user may read it) and renames it over the old one,
  // so that a reader never sees half a file. False with the reason.
  bool Save(std::string& error) const;

  const std::vector<Account>& accounts() const { return accounts_; }
  const Account* Find(const std::string& name) const;
  // The screen account whose token this is.
  const Account* FindByToken(const std::string& token) const;

  // Adds, replaces the secret of, or removes one account; false with the reason.
  bool Add(Account account, std::string& error);
  bool SetSecret(const std::string& name, std::string secret, std::string& error);
  bool Remove(const std::string& name, std::string& error);

 private:
  std::filesystem::path path_;
  std::vector<Account> accounts_;
};

}  // namespace tervalo
