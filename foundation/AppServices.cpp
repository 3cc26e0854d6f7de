/*
 * Holds the installed services pointer and the registry of loaded windows. The registry is a
 * function-local static vector, kept in the order windows were added and holding each window once.
 */
#include "foundation/AppServices.h"

#include <algorithm>

namespace {
IAppServices* g_services = nullptr;

std::vector<IForm*>& Registry() {
  static std::vector<IForm*> forms;
  return forms;
}
}  // namespace

IAppServices* AppServices() { return g_services; }
void SetAppServices(IAppServices* services) { g_services = services; }

// Returns a copy, so a caller may unload windows while walking the result without spoiling its
// loop.
std::vector<IForm*> LoadedForms() { return Registry(); }

void AddLoadedForm(IForm* form) {
  if (form && !IsLoadedForm(form)) Registry().push_back(form);
}

void RemoveLoadedForm(IForm* form) {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), form), r.end());
}

bool IsLoadedForm(const IForm* form) {
  const auto& r = Registry();
  return std::find(r.begin(), r.end(), form) != r.end();
}
