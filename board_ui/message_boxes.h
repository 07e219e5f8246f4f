#pragma once
// The board's messages as the user sees them: modal message boxes with the icon the message asks
// for, and the one message that reports a failure of the data engine.

#include <QMessageBox>
#include <QString>

#include <string>

#include "base/engine_error.h"
#include "host/host.h"

namespace tervalo {

QMessageBox::Icon ToQtIcon(MessageIcon icon);

// The text a message box shows: the message as it is, with each server path
// (\\SERVER\SHARE\..., up to the next blank) kept on one line. The line breaker may break a
// line between two backslashes or after a point, so that a path would otherwise read "\" at the
// end of one line and the rest on the next; a word joiner (U+2060, which takes no room and is not
// drawn) between each two of its characters keeps it whole.
QString MessageBoxText(const std::string& text);

// Routes the current host's messages to modal message boxes. Called at start, before there is
// an engine; the engine is then built on this host and shares the handler.
void InstallMessageBoxHandler();

// The host the window reaches the system through: the running engine's, so that the board's
// files, checks and messages all take one road; the program's host (CurrentHost) only while
// there is no engine, before start-up or when it failed.
Host& BoardHost();

// EngineErrorText and, for a path on the server, where this machine looked for it.
std::string EngineErrorMessage(const EngineError& error);
// Shows an engine failure through the host, with the critical icon.
void ReportEngineError(const EngineError& error);

}  // namespace tervalo
