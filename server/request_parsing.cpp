/*
 * Turns request bodies and headers into bounded values. ParseNumber and ParseList check single
 * JSON values, and ParseMove and ParseNewAccount build on them to check whole bodies. Each stops
 * at the first bad field, with a message for the sender in `error`. Malformed JSON is caught as a
 * discarded value, not an exception.
 */
#include "server/request_parsing.h"

#include <algorithm>

namespace tervalo {

using nlohmann::json;

std::optional<ListName> ParseList(const json& value) {
  // Only JSON integers name mechanics: 3 gives mechanic 3, while 3.0, "3" and 0 give nothing.
  if (value.is_string() && value.get<std::string>() == "unassigned") return ListName{true, 0};
  if (value.is_number_integer()) {
    const int64_t number = value.get<int64_t>();
    if (number >= 1 && number <= 65535) return ListName{false, static_cast<int>(number)};
  }
  return std::nullopt;
}

std::optional<int32_t> ParseNumber(const json& value, int64_t low, int64_t high) {
  if (!value.is_number_integer()) return std::nullopt;
  const int64_t number = value.get<int64_t>();
  if (number < low || number > high) return std::nullopt;
  return static_cast<int32_t>(number);
}

std::optional<MoveRequest> ParseMove(const std::string& body, std::string& error) {
  const json value = json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object()) {
    error = "The request is not a JSON object.";
    return std::nullopt;
  }
  // Unknown fields are refused before any value is checked, so a misspelt "befor" is reported by
  // name.
  for (const auto& [key, unused] : value.items()) {
    if (key != "job" && key != "request" && key != "from" && key != "to" && key != "before") {
      error = "Unknown field \"" + key + "\" in the move.";
      return std::nullopt;
    }
  }
  MoveRequest move;
  const auto job = value.contains("job") ? ParseNumber(value["job"], 1, 99999) : std::nullopt;
  if (!job) {
    error = "\"job\" must be a job number (1 to 99999).";
    return std::nullopt;
  }
  move.job = *job;
  // An absent "request" leaves MoveRequest's default in place, while "job", "from" and "to" are
  // required.
  if (value.contains("request")) {
    const auto request = ParseNumber(value["request"], 0, 99);
    if (!request) {
      error = "\"request\" must be a request number (0 to 99).";
      return std::nullopt;
    }
    move.request = *request;
  }
  for (const char* field : {"from", "to"}) {
    const auto list = value.contains(field) ? ParseList(value[field]) : std::nullopt;
    if (!list) {
      error = std::string("\"") + field + "\" must be \"unassigned\" or a mechanic's number.";
      return std::nullopt;
    }
    (std::string(field) == "from" ? move.from : move.to) = *list;
  }
  // A null "before" counts as none. For {"job": 12, "from": "unassigned", "to": 3} the move has
  // job 12, from the unassigned list, to mechanic 3, and no "before".
  if (value.contains("before") && !value["before"].is_null()) {
    const auto before = ParseNumber(value["before"], 1, 99999);
    if (!before) {
      error = "\"before\" must be a job number or null.";
      return std::nullopt;
    }
    move.before = *before;
  }
  return move;
}

std::optional<std::string> ParsePassword(const json& value, bool needed, std::string& error) {
  // A text password is taken even where none is needed. One present but not text is refused in
  // every case, as is a missing one when `needed`.
  if (value.contains("password") && value["password"].is_string()) return value["password"].get<std::string>();
  if (!needed && !value.contains("password")) return std::string();
  error = "Send the password as {\"password\": \"...\"}.";
  return std::nullopt;
}

std::optional<std::pair<Account, std::string>> ParseNewAccount(const std::string& body, std::string& error) {
  const json value = json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object() || !value.contains("name") || !value["name"].is_string() ||
      !value.contains("role") || !value["role"].is_string()) {
    error = "Send the account as {\"name\", \"role\", \"mechanic\", \"password\"}.";
    return std::nullopt;
  }
  Account account;
  account.name = value["name"].get<std::string>();
  const auto role = ParseRole(value["role"].get<std::string>());
  if (!role) {
    error = "\"role\" must be writer, mechanic, screen or admin.";
    return std::nullopt;
  }
  account.role = *role;
  if (value.contains("mechanic") && !value["mechanic"].is_null()) {
    const auto number = ParseNumber(value["mechanic"], 1, 65535);
    if (!number) {
      error = "\"mechanic\" must be a mechanic's number.";
      return std::nullopt;
    }
    account.mechanic = *number;
  }
  // Only screen accounts may leave the password out.
  auto password = ParsePassword(value, account.role != Role::kScreen, error);
  if (!password) return std::nullopt;
  return std::make_pair(std::move(account), std::move(*password));
}

SignInRequest ParseSignIn(const std::string& body) {
  const json value = json::parse(body, nullptr, false);
  // Parsing never fails here: a body that is not an object, or a field that is not text, gives an
  // empty string, so callers must treat empty as absent.
  const auto text = [&value](const char* key) {
    return value.is_object() && value.contains(key) && value[key].is_string() ? value[key].get<std::string>() : "";
  };
  return {text("name"), text("password"), text("token")};
}

std::string LogText(std::string_view text, size_t most) {
  // The text is cut first and then cleaned, and bytes from 0x80 up pass unchanged.
  std::string safe(text.substr(0, most));
  for (char& c : safe) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return safe;
}

std::string CookieValue(std::string_view header, std::string_view name) {
  size_t at = 0;
  while (at < header.size()) {
    const size_t end = std::min(header.find(';', at), header.size());
    const size_t first = header.find_first_not_of(' ', at);
    // The name must be followed at once by '=', so "sid" does not match "sidx=1", and the first
    // match wins. For "a=1; sid=abc", the first segment fails; then first is 5 and end is 12,
    // giving "abc". An empty value reads the same as no cookie.
    if (first < end && end - first > name.size() && header.substr(first, name.size()) == name &&
        header[first + name.size()] == '=') {
      return std::string(header.substr(first + name.size() + 1, end - first - name.size() - 1));
    }
    // This steps past the ';'. Once end is the header's size, the loop ends.
    at = end + 1;
  }
  return "";
}

}  // namespace tervalo
