#pragma once
// Driving the window's modal dialogs from outside: each dialog runs its own event loop
// until it closes, so what is to be done in it is arranged before the button that opens
// it is pressed, and runs from inside that loop.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace zv::test {

// Runs `act` once on the shown window named `name`, from inside the event loop that shows
// it (looked for every millisecond). When none is shown within `giveUpMs`, `gaveUp` runs
// instead.
inline void when_shown(const QString& name, std::function<void(QWidget&)> act, int giveUpMs,
                       std::function<void()> gaveUp) {
  auto* poll = new QTimer;
  auto since = std::make_shared<QElapsedTimer>();
  since->start();
  QObject::connect(poll, &QTimer::timeout, [=] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() != name || !window->isVisible()) continue;
      poll->stop();
      poll->deleteLater();
      const auto run = act;  // the timer and this lambda may go while it runs
      run(*window);
      return;
    }
    if (since->elapsed() > giveUpMs) {
      poll->stop();
      poll->deleteLater();
      const auto tell = gaveUp;
      tell();
    }
  });
  poll->start(1);
}

// A generous bound on waiting for a dialog: it proves the test ends, it times nothing.
inline constexpr int kDialogGiveUpMs = 20000;

// Answers the file dialog `name` with `path`, once it is shown; keeps its filters.
inline void answer_file_dialog(const char* name, const QString& path, QStringList* filters = nullptr) {
  const QString dialogName = QString::fromLatin1(name);
  when_shown(dialogName, [path, filters](QWidget& window) {
    auto& dialog = static_cast<QFileDialog&>(window);
    if (filters != nullptr) *filters = dialog.nameFilters();
    dialog.selectFile(path);
    QMetaObject::invokeMethod(&dialog, "accept");
  }, kDialogGiveUpMs, [dialogName] { ADD_FAILURE() << "never shown: " << dialogName.toStdString(); });
}

}  // namespace zv::test
