#pragma once
// Who may do what on the browser board: one table of roles and actions, asked by the server on
// every request. The page only hides what a role may not do; the server refuses it.

#include <optional>
#include <string>

#include "server/accounts.h"

namespace tervalo {

enum class BoardAction {
  kBoard,     // every lane
  kList,      // one mechanic's list
  kCard,      // a job's card
  kSheet,     // a mechanic's work sheet
  kEvents,    // the stream of board changes
  kMove,      // moves and sends back
  kUndo,
  kRefresh,   // saves what is unsaved and reads the board again
  kAccounts,  // the accounts, read or changed
  kSession,   // who is signed in, and signing out
  kMoveLog,   // the log of every move
};

// Why `role` may not do `action`, or nothing when it may. `list` is the mechanic's number the
// action is about (the list, the sheet, the list that holds the card's job; 0 for none): a
// mechanic's account reaches only its own.
std::optional<std::string> RefuseAction(Role role, int own_mechanic, BoardAction action, int list = 0);

}  // namespace tervalo
