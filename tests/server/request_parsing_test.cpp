// What the server reads out of untrusted request bytes: bodies, cookies and text for its log.
#include "server/request_parsing.h"

#include <gtest/gtest.h>

#include <string>

namespace tervalo {
namespace {

// The name must match whole, so a cookie whose name only starts or ends with it is skipped.
// Leading spaces are dropped but trailing ones before ';' stay, as "abc  " shows. A missing '=' or
// an empty value gives "".
TEST(RequestParsingTest, ACookieIsFoundOnlyByItsWholeName) {
  const struct {
    const char* header;
    const char* value;
  } cases[] = {
      {"tervalo_session=abc", "abc"},
      {"a=1; tervalo_session=abc; b=2", "abc"},
      {"tervalo_session2=evil; tervalo_session=abc", "abc"},  // a longer name is another cookie
      {"xtervalo_session=evil", ""},
      {"tervalo_session", ""},                                 // no '=': no value
      {"tervalo_session=", ""},
      {"  tervalo_session=abc  ;", "abc  "},
      {"", ""},
      {";;;;", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CookieValue(c.header, "tervalo_session"), c.value) << c.header;
}

// Every control byte is replaced by '?', including newline, NUL, CR, ESC and DEL, so text
// containing a newline cannot start a second, forged log line. The second argument caps the
// length, cutting 100 bytes to 32.
TEST(RequestParsingTest, TextForTheLogStaysOnOneLineAndWithinItsLength) {
  EXPECT_EQ(LogText("anna"), "anna");
  EXPECT_EQ(LogText("anna\nsign-in: admin from 10.0.0.1: signed in"), "anna?sign-in: admin from 10.0.0.1: signed in");
  EXPECT_EQ(LogText(std::string("a\0b\r\x1b[2J\x7f", 9)), "a?b??[2J?");
  EXPECT_EQ(LogText(std::string(100, 'x'), 32), std::string(32, 'x'));
}

// A field is taken only when it is a JSON string. Numbers, arrays, null, a body that is not an
// object, truncated JSON and an empty body all leave the field empty instead of failing.
TEST(RequestParsingTest, ASignInTakesOnlyTextFields) {
  const struct {
    const char* body;
    const char* name;
    const char* password;
    const char* token;
  } cases[] = {
      {R"({"name": "anna", "password": "pw"})", "anna", "pw", ""},
      {R"({"token": "t0k"})", "", "", "t0k"},
      {R"({"name": 5, "password": ["pw"], "token": null})", "", "", ""},
      {R"(["name", "anna"])", "", "", ""},
      {R"({"name": "anna")", "", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    const SignInRequest asked = ParseSignIn(c.body);
    EXPECT_EQ(asked.name, c.name) << c.body;
    EXPECT_EQ(asked.password, c.password) << c.body;
    EXPECT_EQ(asked.token, c.token) << c.body;
  }
}

// A job is taken up to 99999 and refused at 100000. A mechanic is taken from 1 to 65535.
// Fractions, values past 64-bit range, an unknown field such as "request", and "Unassigned" with a
// capital letter are all refused.
TEST(RequestParsingTest, NumbersOutsideTheirBoundsAreRefused) {
  // Shared by every case; only whether a move came back is checked, not the message.
  std::string error;
  const struct {
    const char* body;
    bool taken;
  } cases[] = {
      {R"({"job": 99999, "from": "unassigned", "to": 65535})", true},
      {R"({"job": 100000, "from": "unassigned", "to": 3})", false},
      {R"({"job": 1, "from": "unassigned", "to": 65536})", false},
      {R"({"job": 1, "from": "unassigned", "to": 0})", false},
      {R"({"job": 1.5, "from": "unassigned", "to": 3})", false},
      {R"({"job": 18446744073709551615, "from": "unassigned", "to": 3})", false},
      {R"({"job": -9223372036854775808, "from": "unassigned", "to": 3})", false},
      {R"({"job": 1, "request": 100, "from": "unassigned", "to": 3})", false},
      {R"({"job": 1, "from": "Unassigned", "to": 3})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMove(c.body, error).has_value(), c.taken) << c.body;
}

}  // namespace
}  // namespace tervalo
