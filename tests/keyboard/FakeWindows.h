#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/clsUkv.h"

// Windows that record what the server did with them; closing one with an open entry cancels it,
// as the real keyboard does.
struct FakeWindow : Kibrun::IUkvKeyboard {
  explicit FakeWindow(std::string kind, std::vector<std::string>* log,
                      std::function<void(FakeWindow&)>* onEntry = nullptr)
      : kind(std::move(kind)), log(log), onEntry(onEntry) {}
  bool Loaded() const override { return loaded; }
  void Unload() override {
    log->push_back("unload " + kind);
    loaded = false;
    if (failed) {
      auto f = std::move(failed);
      failed = nullptr;
      done = nullptr;
      f(Error::Object(1111, Kibrun::kCancelSource, Kibrun::kCancelDescription));
    }
    UnloadEvent.Raise();
  }
  void ShowNoActivate() override {
    loaded = true;
    shownNoActivate = true;
    log->push_back("show " + kind);
  }
  void GetString(const std::string& c, const std::string& v, Done d, Failed f) override {
    loaded = true;
    caption = c;
    val = v;
    done = std::move(d);
    failed = std::move(f);
    log->push_back("entry " + c);
    if (onEntry && *onEntry) (*onEntry)(*this);
  }
  // The user ends the entry.
  void Enter(const std::string& text) {
    auto d = std::move(done);
    done = nullptr;
    failed = nullptr;
    d(text);
  }
  void Cancel() {
    auto f = std::move(failed);
    done = nullptr;
    failed = nullptr;
    f(Error::Object(1111, Kibrun::kCancelSource, Kibrun::kCancelDescription));
  }
  // The user's close button.
  void UserClose() { Unload(); }

  std::string kind;
  std::vector<std::string>* log;
  std::function<void(FakeWindow&)>* onEntry;
  bool loaded = false;
  bool shownNoActivate = false;
  std::string caption, val;
  Done done;
  Failed failed;
};

struct FakeWindows : Kibrun::IUkvWindowFactory {
  std::shared_ptr<Kibrun::IUkvKeyboard> NewKeyboard() override {
    auto w = std::make_shared<FakeWindow>("keyboard", &log, &onEntry);
    made.push_back(w);
    return w;
  }
  std::shared_ptr<Kibrun::IUkvWindow> NewHelper() override {
    auto w = std::make_shared<FakeWindow>("helper", &log);
    made.push_back(w);
    return w;
  }
  // The last window made, while something holds it.
  std::shared_ptr<FakeWindow> Last() const { return made.empty() ? nullptr : made.back().lock(); }
  std::vector<std::weak_ptr<FakeWindow>> made;
  std::vector<std::string> log;
  // Called when an entry opens (a test's user at the keyboard).
  std::function<void(FakeWindow&)> onEntry;
};
