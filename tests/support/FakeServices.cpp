/*
 * Implements the recording fake's form loading and unloading, its factories for subsystem objects
 * and its log filter. Each call writes its log line before any failure it was told to simulate, so
 * the log shows the attempt even when the call throws or ends early.
 */
#include "tests/support/FakeServices.h"

#include "platform/Error.h"

namespace {
struct FakeToken : IGdipToken {
  explicit FakeToken(int32_t v) : value(v) {}
  int32_t Token() const override { return value; }
  int32_t value;
};
}  // namespace

FakeServices::FakeServices() : m_previous(AppServices()) { SetAppServices(this); }
FakeServices::~FakeServices() { SetAppServices(m_previous); }

void FakeServices::Form::Load() {
  m_owner.Log(m_name + ".Load");
  // throwOnLoad is checked before failLoad; either way the form is neither marked loaded nor added
  // to the loaded forms.
  if (throwOnLoad) throw Error::Object(1, m_name + ".Load", "load failed");
  if (failLoad) return;
  loaded = true;
  AddLoadedForm(static_cast<IMainForm*>(this));
}

void FakeServices::Form::Unload() {
  m_owner.Log(m_name + ".Unload");
  loaded = false;
  RemoveLoadedForm(static_cast<IMainForm*>(this));
}

std::shared_ptr<IGdipToken> FakeServices::CreateGdipToken() {
  Log("gdip.Start");
  return std::make_shared<FakeToken>(token);
}

void FakeServices::InitVnaLink() {
  Log("link.Init");
  if (linkFails) throw Error::Object(7, "modLink.InitVnaLink", "no link");
}

// An unavailable keyboard gives null and is not counted. lastKeyboard is weak, so it does not keep
// the object alive after the code under test drops it.
std::shared_ptr<IKeyboardServer> FakeServices::CreateKeyboardServer() {
  if (!keyboardAvailable) return nullptr;
  ++keyboardsCreated;
  auto k = std::make_shared<Keyboard>();
  lastKeyboard = k;
  return k;
}

std::shared_ptr<IComMonitor> FakeServices::CreateComMonitor() {
  if (!monitorAvailable) return nullptr;
  ++monitorsCreated;
  auto m = std::make_shared<Monitor>();
  lastMonitor = m;
  return m;
}

std::vector<std::string> FakeServices::Entries(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& l : log)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}
