/*
 * Decides, on every request, whether an account's role may perform a board action. `ReachOf` maps
 * each role and action to one of three reaches: none, the mechanic's own list, or everything.
 * `RefuseAction` returns nothing when the reach allows the request. Otherwise it returns the
 * refusal text, using `Doing` to phrase the action.
 */
#include "server/access_rules.h"

namespace tervalo {

namespace {

// How far a role gets with one action: not at all, only on the list whose mechanic's number is its
// own, or everywhere.
enum class Reach { kNo, kOwnList, kAll };

// The table: what each role reaches of each action.
Reach ReachOf(Role role, BoardAction action) {
  switch (action) {
    case BoardAction::kBoard:
      return role == Role::kMechanic ? Reach::kNo : Reach::kAll;
    case BoardAction::kEvents:
    case BoardAction::kSession:
      return Reach::kAll;
    case BoardAction::kList:
      return role == Role::kMechanic ? Reach::kOwnList : Reach::kAll;
    case BoardAction::kCard:
    case BoardAction::kSheet:
      if (role == Role::kWriter) return Reach::kAll;
      return role == Role::kMechanic ? Reach::kOwnList : Reach::kNo;
    case BoardAction::kMove:
    case BoardAction::kUndo:
    case BoardAction::kRefresh:
      return role == Role::kWriter ? Reach::kAll : Reach::kNo;
    case BoardAction::kAccounts:
    case BoardAction::kMoveLog:
      return role == Role::kAdmin ? Reach::kAll : Reach::kNo;
  }
  // Reached only by an action value outside the switch, which is then refused.
  return Reach::kNo;
}

std::string Doing(BoardAction action) {
  switch (action) {
    case BoardAction::kBoard: return "see every lane";
    case BoardAction::kList: return "see this list";
    case BoardAction::kCard: return "open job cards";
    case BoardAction::kSheet: return "print work sheets";
    case BoardAction::kEvents: return "follow the board";
    case BoardAction::kMove: return "move jobs";
    case BoardAction::kUndo: return "undo moves";
    case BoardAction::kRefresh: return "refresh the board";
    case BoardAction::kAccounts: return "keep the accounts";
    case BoardAction::kSession: return "sign out";
    case BoardAction::kMoveLog: return "read the log of moves";
  }
  return "do this";
}

}  // namespace

std::optional<std::string> RefuseAction(Role role, int own_mechanic, BoardAction action, int list) {
  const Reach reach = ReachOf(role, action);
  if (reach == Reach::kAll) return std::nullopt;
  // An own-list reach passes only when the list asked about is the account's own mechanic number.
  // For example, own_mechanic 7 passes for list 7 and is refused for list 3 or for the default 0.
  if (reach == Reach::kOwnList && list == own_mechanic) return std::nullopt;
  if (reach == Reach::kOwnList) {
    return "A mechanic's account reaches only his own list (mechanic " + std::to_string(own_mechanic) + ").";
  }
  // A mechanic asking for the whole board is pointed to his own list's address, for example
  // "/api/lists/7" for mechanic 7, rather than getting the general refusal below.
  if (role == Role::kMechanic && action == BoardAction::kBoard) {
    return "A mechanic's account sees only his own list: /api/lists/" + std::to_string(own_mechanic) + ".";
  }
  return std::string("Accounts of the ") + RoleName(role) + " role may not " + Doing(action) + ".";
}

}  // namespace tervalo
