// libFuzzer target: the browser board's server reading untrusted request bytes (the bodies of a
// move, a new account and a sign-in, the session's cookie, the text it writes to its log). Each
// must refuse what it cannot take with a reason, and what it takes must be within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/request_parsing.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool ListInBounds(const tervalo::ListName& list) {
  return list.unassigned ? list.mechanic_number == 0 : list.mechanic_number >= 1 && list.mechanic_number <= 65535;
}

void CheckMove(const std::string& body) {
  std::string error;
  const auto move = tervalo::ParseMove(body, error);
  if (!move) {
    Require(!error.empty());
    return;
  }
  Require(move->job >= 1 && move->job <= 99999);
  Require(move->request >= 0 && move->request <= 99);
  Require(ListInBounds(move->from) && ListInBounds(move->to));
  Require(!move->before || (*move->before >= 1 && *move->before <= 99999));
}

void CheckNewAccount(const std::string& body) {
  std::string error;
  const auto added = tervalo::ParseNewAccount(body, error);
  if (!added) {
    Require(!error.empty());
    return;
  }
  const tervalo::Account& account = added->first;
  Require(account.mechanic >= 0 && account.mechanic <= 65535);
  Require(account.role == tervalo::Role::kScreen || account.role == tervalo::Role::kWriter ||
          account.role == tervalo::Role::kMechanic || account.role == tervalo::Role::kAdmin);
}

void CheckCookieAndLog(const std::string& text) {
  const std::string value = tervalo::CookieValue(text, "tervalo_session");
  Require(value.empty() || text.find(value) != std::string::npos);
  const std::string line = tervalo::LogText(text, 32);
  Require(line.size() <= 32);
  for (const char c : line) Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckMove(text);
  CheckNewAccount(text);
  static_cast<void>(tervalo::ParseSignIn(text));
  CheckCookieAndLog(text);
  return 0;
}
