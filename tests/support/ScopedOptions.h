#pragma once

#include <memory>

#include "foundation/clsOptions.h"
#include "foundation/modMain.h"

// Installs a fresh options object as the program's AppOptions for a scope (debug mode as given)
// and puts the previous one back afterwards.
class ScopedOptions {
 public:
  explicit ScopedOptions(bool debugMode = false) : m_previous(AppOptions) {
    AppOptions = std::make_shared<clsOptions>();
    AppOptions->DebugMode = debugMode;
  }
  ~ScopedOptions() { AppOptions = m_previous; }
  ScopedOptions(const ScopedOptions&) = delete;
  ScopedOptions& operator=(const ScopedOptions&) = delete;

  clsOptions& operator*() const { return *AppOptions; }
  clsOptions* operator->() const { return AppOptions.get(); }

 private:
  std::shared_ptr<clsOptions> m_previous;
};
