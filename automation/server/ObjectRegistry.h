#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Error.h"
#include "platform/Event.h"

// The run time's error for an object that is not one of the program's own of the expected class.
constexpr int32_t kNotOwnObject = 97;
Error NotOwnObjectError(const std::string& source);

// The objects of the automation interface that the bus can reach, in place of reference counts.
// Each object handed to a client gets one path, /org/torvan/Torvan/<class>/<n>, the same on every
// hand-out; each hand-out is one hold of that client, given back by Release or dropped all at once
// when the client leaves the bus. The program may hold objects too. An object stays reachable
// while anyone holds it; the registry keeps it alive (shared) for that long and no longer.
class ObjectRegistry {
 public:
  static constexpr std::string_view kRootPath = "/org/torvan/Torvan";

  // Hands obj out to client (a unique bus name): one more hold, the object's path returned. None
  // gives "/", the path of nothing, and no hold.
  template <class T>
  std::string HandOut(const std::string& cls, const std::shared_ptr<T>& obj, const std::string& client) {
    if (!obj) return "/";
    return Hold(cls, std::static_pointer_cast<void>(obj), obj.get(), client);
  }
  // The program's own hold (client ""), for objects that live as long as the program keeps them.
  template <class T>
  std::string HoldByProgram(const std::string& cls, const std::shared_ptr<T>& obj) {
    return HandOut(cls, obj, std::string());
  }

  // Gives back one hold of the program's on path; nothing when it holds none.
  void ReleaseByProgram(std::string_view path);

  // The object at path, which must be of class cls. "/" raises Object not set (91), a path that
  // was handed out and released since 91 as well, any other path that names no object of class
  // cls in this program 97. source names the member for the error.
  template <class T>
  std::shared_ptr<T> Find(std::string_view path, const std::string& cls, const std::string& source) const {
    return std::static_pointer_cast<T>(FindErased(path, cls, source));
  }
  // As Find, or none for "/".
  template <class T>
  std::shared_ptr<T> FindOrNone(std::string_view path, const std::string& cls, const std::string& source) const {
    if (path == "/") return nullptr;
    return Find<T>(path, cls, source);
  }
  // The class and object at a path the bus calls: as Find, whatever its class.
  std::pair<std::string, std::shared_ptr<void>> Resolve(std::string_view path, const std::string& source) const;
  // The class of a live path; empty when the path names no live object.
  std::string ClassOf(std::string_view path) const;

  // Gives back one hold of client on path. A client without a hold there gets 91.
  void Release(std::string_view path, const std::string& client, const std::string& source);
  // Gives back every hold of client (it left the bus).
  void DropClient(const std::string& client);

  // Holds of clients (not the program's) over all objects.
  int32_t ClientHolds() const { return m_clientHolds; }
  // Whether client holds anything.
  bool Holds(const std::string& client) const;
  // Live objects.
  size_t Count() const { return m_byPath.size(); }

  // Raised when the last hold of any client goes (by Release or by a client leaving).
  Event<> NothingHeld;

 private:
  struct Entry {
    std::string cls;
    std::shared_ptr<void> object;
    std::map<std::string, int32_t> holds;  // by client; "" is the program
  };

  std::string Hold(const std::string& cls, std::shared_ptr<void> obj, const void* raw, const std::string& client);
  std::shared_ptr<void> FindErased(std::string_view path, const std::string& cls, const std::string& source) const;
  // Takes away n holds of client from the entry at it; drops the entry when nobody holds it.
  void Drop(std::map<std::string, Entry, std::less<>>::iterator it, const std::string& client, int32_t n);
  // Whether path is one this registry handed out once (n below the class's next number).
  bool WasIssued(std::string_view path) const;

  std::map<std::string, Entry, std::less<>> m_byPath;
  std::map<const void*, std::string> m_pathOf;
  std::map<std::string, uint64_t, std::less<>> m_nextNumber;  // by class
  int32_t m_clientHolds = 0;
};
