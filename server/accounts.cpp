/*
 * Keeps the board's accounts in a tab-separated text file and makes and checks their secrets.
 * `Load` reads every line into `accounts_` through `ParseAccountLine` and rejects the whole file
 * on the first bad or repeated line. `Add`, `SetSecret` and `Remove` change only the vector in
 * memory, and `Save` writes it all back: first to a ".new" file, synced to disk, then renamed over
 * the old file. A secret is either a libsodium Argon2 hash string made by `HashPassword`, or
 * "token:" followed by the BLAKE2b hex digest of a screen's token, from `TokenSecret`.
 * `AccountFileLock` takes an flock on a ".lock" file beside the accounts file and is meant to be
 * held across a load, change and save.
 */
#include "server/accounts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace tervalo {

namespace {

// Put before a token's hex digest, so the fourth field of a screen's line is told apart from a
// password hash string.
constexpr char kTokenPrefix[] = "token:";

// `sodium_bin2hex` writes 2n digits and a terminating NUL, so the buffer is one byte longer and
// the NUL is popped. For example, 32 bytes use a 65-byte buffer and return 64 digits.
std::string Hex(const unsigned char* bytes, size_t n) {
  std::string hex(n * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, n);
  hex.pop_back();
  return hex;
}

// Adjacent tabs give an empty field, but a trailing tab gives no final field: "a\tb\t" yields 2
// fields, and an empty line yields none.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

// One line of the file as an account, or the reason it is not one.
std::optional<Account> ParseAccountLine(const std::string& line, std::string& error) {
  const std::vector<std::string> fields = SplitTabs(line);
  // A line whose secret field is empty ("n\twriter\t0\t") splits into three fields and is refused
  // here, before the secret check below.
  if (fields.size() != 4) {
    error = "not an account (name, role, mechanic and secret separated by tabs)";
    return std::nullopt;
  }
  Account account;
  account.name = fields[0];
  if (auto refused = RefuseAccountName(account.name)) {
    error = *refused;
    return std::nullopt;
  }
  const auto role = ParseRole(fields[1]);
  if (!role) {
    error = "unknown role \"" + fields[1] + "\"";
    return std::nullopt;
  }
  account.role = *role;
  // At most five digits and nothing else, so `std::stoi` can neither throw nor overflow. Leading
  // zeros are accepted: "00007" reads as 7, and "0" is valid.
  if (fields[2].empty() || fields[2].size() > 5 || !std::all_of(fields[2].begin(), fields[2].end(), ::isdigit)) {
    error = "the mechanic's number is not a number";
    return std::nullopt;
  }
  account.mechanic = std::stoi(fields[2]);
  // The role and the number must agree. A mechanic with 0 is refused, and so is a writer with 3.
  if ((account.role == Role::kMechanic) != (account.mechanic > 0)) {
    error = "only a mechanic's account has a mechanic's number, and it must have one";
    return std::nullopt;
  }
  account.secret = fields[3];
  if (account.secret.empty()) {
    error = "no password hash or token";
    return std::nullopt;
  }
  return account;
}

// The inverse of `ParseAccountLine`: non-mechanics are written with "0", which `Load` reads back
// as 0.
std::string AccountLine(const Account& account) {
  return account.name + "\t" + RoleName(account.role) + "\t" + std::to_string(account.mechanic) + "\t" +
         account.secret + "\n";
}

// Reads `errno` when called, so callers must call it right after the failing call, before anything
// else (such as `unlink`) can change `errno`.
std::string SystemError(const std::string& what, const std::filesystem::path& path) {
  return "cannot " + what + " " + path.string() + ": " + std::strerror(errno);
}

// Writes `text` to a new file of mode 0600, flushed to the disk. Written by root for a server that
// runs as a user of its own, the file goes to the owner of `folder`. False with errno set.
bool WritePrivateFile(const std::filesystem::path& path, const std::filesystem::path& folder, const std::string& text) {
  // `O_TRUNC` reuses a ".new" file left by an earlier failed save. The 0600 mode passed to `open`
  // applies only on creation and is reduced by the umask, which is why `fchmod` sets it again.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat owner{};
  bool ok = ::fchmod(fd, 0600) == 0;
  // The file is handed over only when running as root and the folder can be stat'ed; a failed stat
  // skips the `chown` without failing the write.
  if (ok && ::geteuid() == 0 && ::stat(folder.c_str(), &owner) == 0) ok = ::fchown(fd, owner.st_uid, owner.st_gid) == 0;
  // A short write counts as a failure. `fsync` runs before the file is closed, so the rename done
  // by `Save` never exposes content that has not reached the disk.
  ok = ok && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  // Kept before `close`, which may change `errno` even when it succeeds.
  const int saved = errno;
  const bool closed = ::close(fd) == 0;
  if (!ok) errno = saved;  // the first failure's reason, not the close's
  return ok && closed;
}

}  // namespace

// The last return is reached only by a value outside the enum.
const char* RoleName(Role role) {
  switch (role) {
    case Role::kWriter: return "writer";
    case Role::kMechanic: return "mechanic";
    case Role::kScreen: return "screen";
    case Role::kAdmin: return "admin";
  }
  return "writer";
}

// An exact, case-sensitive match against `RoleName`: "Admin" or " admin" is unknown.
std::optional<Role> ParseRole(const std::string& text) {
  for (const Role role : {Role::kWriter, Role::kMechanic, Role::kScreen, Role::kAdmin}) {
    if (text == RoleName(role)) return role;
  }
  return std::nullopt;
}

// The function-local static runs `sodium_init` once, even when several threads call at the same
// time. A failure is remembered too, so every later call returns false without retrying.
bool StartSodium() {
  static const bool started = sodium_init() >= 0;
  return started;
}

// Returns an empty string on failure, which `MakeSecret` checks. The string produced holds its own
// salt and cost, so `crypto_pwhash_str_verify` needs nothing else.
std::string HashPassword(const std::string& password, HashCost cost) {
  if (!StartSodium()) return "";
  const bool fast = cost == HashCost::kFast;
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(),
                        fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return "";
  }
  return hash;
}

bool PasswordMatches(const Account& account, const std::string& password) {
  // A screen's secret is a token digest, not a password hash, so screens never sign in by
  // password.
  if (!StartSodium() || account.role == Role::kScreen) return false;
  return crypto_pwhash_str_verify(account.secret.c_str(), password.data(), password.size()) == 0;
}

bool TokenMatches(const Account& account, const std::string& token) {
  // The token offered is hashed the same way as the stored one, and the two digests are compared
  // in constant time.
  return account.role == Role::kScreen && SameSecret(account.secret, TokenSecret(token));
}

std::string NewScreenToken() { return RandomHex(32); }

// Unkeyed BLAKE2b of 32 bytes gives 64 hex digits; with the prefix, a token's secret is 70
// characters.
std::string TokenSecret(const std::string& token) {
  StartSodium();
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     nullptr, 0);
  return kTokenPrefix + Hex(digest, sizeof digest);
}

// n bytes give 2n hex digits: `NewScreenToken`'s 32 bytes give the 64 digits that `FindByToken`
// requires.
std::string RandomHex(size_t bytes) {
  StartSodium();
  std::vector<unsigned char> random(bytes);
  randombytes_buf(random.data(), random.size());
  return Hex(random.data(), random.size());
}

// Only a difference in length is revealed early. `sodium_memcmp` compares all bytes of
// equal-length texts in the same time.
bool SameSecret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> RefuseAccountName(const std::string& name) {
  // Only lower-case letters are allowed, so a name differing only in case cannot duplicate an
  // existing one. The empty check comes first, so `name[0]` is read only when the name has a
  // character.
  const auto allowed = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'; };
  if (name.empty() || name.size() > 32 || !std::all_of(name.begin(), name.end(), allowed) ||
      !std::isalnum(static_cast<unsigned char>(name[0]))) {
    return "\"" + name + "\" cannot be an account's name: use 1 to 32 of a-z, 0-9, '.', '_' and '-', starting with a letter or digit";
  }
  return std::nullopt;
}

std::optional<std::string> RefusePassword(const std::string& password) {
  // The limits count bytes, not characters, so a password of accented UTF-8 characters reaches 8
  // sooner.
  if (password.size() < 8) return "the password is too short: give it at least 8 characters";
  if (password.size() > 1024) return "the password is too long: at most 1024 characters";
  if (password.find_first_of("\r\n") != std::string::npos) return "the password cannot hold a line break";
  return std::nullopt;
}

std::optional<std::string> MakeSecret(Role role, const std::string& password, HashCost cost, std::string& token,
                                      std::string& error) {
  // A screen's password is ignored: it always gets a fresh token, and `token` is the only place
  // the clear token is handed out.
  if (role == Role::kScreen) {
    token = NewScreenToken();
    return TokenSecret(token);
  }
  // The comma operator stores the reason in `error` and then returns nothing.
  if (auto refused = RefusePassword(password)) return error = *refused, std::nullopt;
  std::string hash = HashPassword(password, cost);
  if (hash.empty()) return error = "the password could not be hashed (out of memory?)", std::nullopt;
  return hash;
}

AccountFileLock::AccountFileLock(const std::filesystem::path& accounts_file) {
  const std::string path = accounts_file.string() + ".lock";
  // The lock file is created when missing and left in place afterwards. If it cannot be opened,
  // `fd_` stays -1, the loop does not run and `held()` is false.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Up to 20 non-blocking tries, 50 ms apart, so about one second before giving up.
  for (int attempt = 0; fd_ >= 0 && attempt < 20 && !held_; ++attempt) {
    held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    if (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

AccountFileLock::~AccountFileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

bool AccountFile::Load(std::string& error) {
  // Cleared first, so a failed load leaves no accounts from an earlier one.
  accounts_.clear();
  std::ifstream file(path_);
  if (!file) {
    // Only a file that does not exist counts as empty; one that exists but cannot be opened is an
    // error.
    if (!std::filesystem::exists(path_)) return true;
    error = SystemError("read the accounts file", path_);
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    // Counted before skipping, so blank and '#' lines still count in the line numbers of error
    // messages.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::string why;
    auto account = ParseAccountLine(line, why);
    if (!account || Find(account->name) != nullptr) {
      error = path_.string() + " line " + std::to_string(number) + ": " + (account ? "the account " + account->name + " twice" : why);
      accounts_.clear();
      return false;
    }
    accounts_.push_back(std::move(*account));
  }
  return true;
}

bool AccountFile::Save(std::string& error) const {
  // The header starts with '#', so `Load` skips it on reading.
  std::string text = "# Accounts of the browser board: name, role, mechanic, password hash (tervalo-server user ...)\n";
  for (const Account& account : accounts_) text += AccountLine(account);
  // A file name with no folder is written in the working directory.
  const std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
  const std::filesystem::path temporary = path_.string() + ".new";
  // The first account of a machine where the server never ran: its folder, for its owner only.
  if (std::error_code ignored; !std::filesystem::exists(folder, ignored)) {
    std::filesystem::create_directories(folder, ignored);
    ::chmod(folder.c_str(), 0700);
  }
  // The error is built before `unlink`, so it carries the write's `errno`. The partial ".new" file
  // is then removed.
  if (!WritePrivateFile(temporary, folder, text)) {
    error = SystemError("write", temporary);
    ::unlink(temporary.c_str());
    return false;
  }
  // The temporary file sits in the same folder, so `rename` replaces the old file in one step; a
  // reader sees either the old file or the new one.
  if (::rename(temporary.c_str(), path_.c_str()) != 0) {
    error = SystemError("replace", path_);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// A linear search. The pointer points into `accounts_` and is invalid after `Add` or `Remove`,
// which change the vector.
const Account* AccountFile::Find(const std::string& name) const {
  for (const Account& account : accounts_) {
    if (account.name == name) return &account;
  }
  return nullptr;
}

const Account* AccountFile::FindByToken(const std::string& token) const {
  // Any text other than 64 characters is rejected before anything is hashed. `TokenMatches` hashes
  // the token again for each account, and only screen accounts can match.
  if (token.size() != 64) return nullptr;
  for (const Account& account : accounts_) {
    if (TokenMatches(account, token)) return &account;
  }
  return nullptr;
}

// Checks the name, uniqueness and role/number agreement, but takes the secret as given. The change
// lasts only after `Save`.
bool AccountFile::Add(Account account, std::string& error) {
  if (auto refused = RefuseAccountName(account.name)) return error = *refused, false;
  if (Find(account.name) != nullptr) return error = "there is already an account " + account.name, false;
  if ((account.role == Role::kMechanic) != (account.mechanic > 0)) {
    return error = account.role == Role::kMechanic ? "a mechanic's account needs his mechanic's number (--mechanic N)"
                                                   : "only a mechanic's account has a mechanic's number",
           false;
  }
  accounts_.push_back(std::move(account));
  return true;
}

// The secret is stored as given; making it belongs to `MakeSecret`.
bool AccountFile::SetSecret(const std::string& name, std::string secret, std::string& error) {
  for (Account& account : accounts_) {
    if (account.name == name) {
      account.secret = std::move(secret);
      return true;
    }
  }
  error = "there is no account " + name;
  return false;
}

bool AccountFile::Remove(const std::string& name, std::string& error) {
  // Removes the first match; `Load` and `Add` keep names unique, so that is the only one.
  const auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.name == name; });
  if (it == accounts_.end()) return error = "there is no account " + name, false;
  accounts_.erase(it);
  return true;
}

}  // namespace tervalo
