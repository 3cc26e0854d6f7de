#pragma once

#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

// The one QApplication of a widget test binary, on the offscreen platform so no window shows.
// It lives until the process ends.
inline QApplication& QtTestApp() {
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "torvan-test";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Runs fn on the modal window of type T as soon as one is open (the caller then opens it).
template <class T>
void WhenModal(std::function<void(T*)> fn) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, fn] {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      fn(w);
    }
  });
  timer->start();
}
