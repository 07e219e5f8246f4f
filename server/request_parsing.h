#pragma once
// What the server reads out of a request before it acts: the bodies of a move, a new account, a
// password and a sign-in, and the session's cookie. Each takes untrusted bytes and gives either
// values within their bounds or the reason it refused them; nothing here touches the board.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "server/accounts.h"
#include "server/board_service.h"

namespace tervalo {

// A list as a request names it: "unassigned" or a mechanic's number (1 to 65535).
std::optional<ListName> ParseList(const nlohmann::json& value);
// An integer from `low` to `high`; nothing for any other value (text, fractions, out of range).
std::optional<int32_t> ParseNumber(const nlohmann::json& value, int64_t low, int64_t high);

// The body of a move: {"job": 12, "request": 0, "from": "unassigned" | 3, "to": ..., "before": 15 | null}.
// No other field is taken.
std::optional<MoveRequest> ParseMove(const std::string& body, std::string& error);

// The password of a request that sets one: {"password": "..."}. A screen's account needs none (it
// gets a token): with `needed` false the field may be left out (an empty password then).
std::optional<std::string> ParsePassword(const nlohmann::json& value, bool needed, std::string& error);

// The account's fields of a request to add one: {"name", "role", "mechanic", "password"} (a
// screen's account without "password"), with the password.
std::optional<std::pair<Account, std::string>> ParseNewAccount(const std::string& body, std::string& error);

// A sign-in: {"name", "password"}, or a screen's {"token"}. Fields that are not text are taken as
// missing.
struct SignInRequest {
  std::string name;
  std::string password;
  std::string token;
};
SignInRequest ParseSignIn(const std::string& body);

// The value of the cookie `name` in a Cookie header ("a=1; b=2"); empty when it has none.
std::string CookieValue(std::string_view header, std::string_view name);

// Text a request brought, made safe for one line of the server's log: at most `most` bytes, and
// every control character (a line break that would forge a line) shown as '?'.
std::string LogText(std::string_view text, size_t most = 64);

}  // namespace tervalo
