/*
 * Keeps the objects handed out on the bus, each under a path root/class/number, with a count of
 * holds per client. Hold reuses the path of an object already known under the same class, or else
 * issues the class's next number. Release, ReleaseByProgram and DropClient take holds away, and an
 * object leaves both maps when its last hold goes. m_clientHolds counts the holds of named clients
 * only, and NothingHeld is raised when that count returns to zero.
 */
#include "automation/server/ObjectRegistry.h"

#include <charconv>

namespace {
// Splits "<root>/<class>/<n>" into class and number; false for anything else.
bool SplitPath(std::string_view path, std::string_view& cls, uint64_t& n) {
  const std::string_view root = ObjectRegistry::kRootPath;
  // At least one character must follow the root and its slash: root + "/axroTrace/3" gives class
  // axroTrace and number 3, while "/axroTrace/" or "/axroTrace/3x" after the root give false.
  if (path.size() <= root.size() + 1 || path.substr(0, root.size()) != root || path[root.size()] != '/') return false;
  std::string_view rest = path.substr(root.size() + 1);
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0) return false;
  cls = rest.substr(0, slash);
  std::string_view digits = rest.substr(slash + 1);
  if (digits.empty()) return false;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return ec == std::errc() && p == digits.data() + digits.size();
}
}  // namespace

Error NotOwnObjectError(const std::string& source) {
  return Error(kNotOwnObject, source,
               "Can not call friend function on object which is not an instance of defining class");
}

std::string ObjectRegistry::Hold(const std::string& cls, std::shared_ptr<void> obj, const void* raw,
                                 const std::string& client) {
  auto known = m_pathOf.find(raw);
  std::string path;
  // The same object handed out again under the same class keeps its path, so holds add up on one
  // path.
  if (known != m_pathOf.end() && m_byPath.at(known->second).cls == cls) {
    path = known->second;
  } else {
    // Numbers start at 0 for each class and are never reused, which WasIssued relies on.
    path = std::string(kRootPath) + "/" + cls + "/" + std::to_string(m_nextNumber[cls]++);
    m_byPath.emplace(path, Entry{cls, std::move(obj), {}});
    m_pathOf[raw] = path;
  }
  ++m_byPath.at(path).holds[client];
  // Holds of the program (empty client) keep the object in the maps but do not count in
  // m_clientHolds.
  if (!client.empty()) ++m_clientHolds;
  return path;
}

std::shared_ptr<void> ObjectRegistry::FindErased(std::string_view path, const std::string& cls,
                                                 const std::string& source) const {
  if (path == "/") throw Error::Runtime(RtErr::ObjectNotSet, source);
  auto it = m_byPath.find(path);
  if (it == m_byPath.end()) {
    std::string_view c;
    uint64_t n = 0;
    // An issued path of the expected class that is gone now gives Object not set; a foreign path
    // or class gives the not-own-object error.
    if (SplitPath(path, c, n) && c == cls && WasIssued(path)) throw Error::Runtime(RtErr::ObjectNotSet, source);
    throw NotOwnObjectError(source);
  }
  if (it->second.cls != cls) throw NotOwnObjectError(source);
  return it->second.object;
}

std::pair<std::string, std::shared_ptr<void>> ObjectRegistry::Resolve(std::string_view path,
                                                                      const std::string& source) const {
  auto it = m_byPath.find(path);
  if (it != m_byPath.end()) return {it->second.cls, it->second.object};
  if (path == "/" || WasIssued(path)) throw Error::Runtime(RtErr::ObjectNotSet, source);
  throw NotOwnObjectError(source);
}

std::string ObjectRegistry::ClassOf(std::string_view path) const {
  auto it = m_byPath.find(path);
  return it == m_byPath.end() ? std::string() : it->second.cls;
}

bool ObjectRegistry::WasIssued(std::string_view path) const {
  std::string_view cls;
  uint64_t n = 0;
  if (!SplitPath(path, cls, n)) return false;
  auto it = m_nextNumber.find(cls);
  // With the class's next number at 4, numbers 0 to 3 were issued, so 3 gives true and 4 false.
  return it != m_nextNumber.end() && n < it->second;
}

void ObjectRegistry::Release(std::string_view path, const std::string& client, const std::string& source) {
  auto it = m_byPath.find(path);
  // A client may release only an object it holds itself; anything else raises Object not set.
  if (it == m_byPath.end() || !it->second.holds.count(client)) throw Error::Runtime(RtErr::ObjectNotSet, source);
  Drop(it, client, 1);
}

void ObjectRegistry::ReleaseByProgram(std::string_view path) {
  auto it = m_byPath.find(path);
  if (it != m_byPath.end()) Drop(it, std::string(), 1);
}

void ObjectRegistry::Drop(std::map<std::string, Entry, std::less<>>::iterator it, const std::string& client,
                          int32_t n) {
  Entry& e = it->second;
  auto h = e.holds.find(client);
  if (h == e.holds.end()) return;
  h->second -= n;
  if (h->second <= 0) e.holds.erase(h);
  if (e.holds.empty()) {
    // The object may be dropped only after the maps no longer name it: its destructor may let go of
    // other objects.
    std::shared_ptr<void> keep = std::move(e.object);
    m_pathOf.erase(keep.get());
    m_byPath.erase(it);
  }
  if (!client.empty()) {
    m_clientHolds -= n;
    // Raised on each return to zero, so a client taking and releasing holds repeatedly raises it
    // each time.
    if (m_clientHolds == 0) NothingHeld.Raise();
  }
}

void ObjectRegistry::DropClient(const std::string& client) {
  if (client.empty()) return;
  int32_t dropped = 0;
  for (auto it = m_byPath.begin(); it != m_byPath.end();) {
    auto next = std::next(it);
    auto h = it->second.holds.find(client);
    if (h != it->second.holds.end()) {
      const int32_t n = h->second;
      // Raise NothingHeld only once, after the last of this client's holds is gone.
      m_clientHolds -= n;
      dropped += n;
      it->second.holds.erase(h);
      if (it->second.holds.empty()) {
        std::shared_ptr<void> keep = std::move(it->second.object);
        m_pathOf.erase(keep.get());
        m_byPath.erase(it);
      }
    }
    it = next;
  }
  // Raised only if the leaving client had holds, so a client leaving with nothing raises nothing.
  if (dropped > 0 && m_clientHolds == 0) NothingHeld.Raise();
}

bool ObjectRegistry::Holds(const std::string& client) const {
  for (const auto& [path, e] : m_byPath)
    if (e.holds.count(client)) return true;
  return false;
}
