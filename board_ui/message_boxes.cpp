#include "board_ui/message_boxes.h"

#include <iostream>

#include "board/path_hint.h"
#include "engine/business_basic.h"
#include "environment/shared_instances.h"

namespace tervalo {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kExclamation:
      return QMessageBox::Warning;
    case MessageIcon::kCritical:
      return QMessageBox::Critical;
    case MessageIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

QString MessageBoxText(const std::string& text) {
  constexpr char16_t kWordJoiner = u'\u2060';
  const QString message = QString::fromStdString(text);
  QString shown;
  shown.reserve(message.size() * 2);
  qsizetype path_start = -1;  // where the server path being copied begins; -1: in none
  for (qsizetype i = 0; i < message.size(); ++i) {
    const QChar c = message[i];
    if (c.isSpace()) {
      path_start = -1;
    } else if (path_start < 0 && c == u'\\' && i + 1 < message.size() && message[i + 1] == u'\\') {
      path_start = i;
    }
    // Within a path every character is joined to the one before it.
    if (path_start >= 0 && i > path_start) shown += kWordJoiner;
    shown += c;
  }
  return shown;
}

void InstallMessageBoxHandler() {
  CurrentHost().SetMessageBoxHandler([](const MessageBoxRequest& request) {
    // Every box is the program's own, whatever part of it speaks; the text also goes to the error
    // output, where whoever started the program (and looks after the workstation) finds it.
    std::cerr << "Tervalo: " << request.text << std::endl;
    QMessageBox box(ToQtIcon(request.icon), "Tervalo", MessageBoxText(request.text), QMessageBox::Ok);
    box.exec();
  });
}

Host& BoardHost() { return gEngine ? gEngine->host() : CurrentHost(); }

std::string EngineErrorMessage(const EngineError& error) {
  return EngineErrorText(error) + LocalPathHint(BoardHost(), error.description());
}

void ReportEngineError(const EngineError& error) {
  BoardHost().ShowMessage({EngineErrorMessage(error), "Tervalo", MessageIcon::kCritical});
}

}  // namespace tervalo
