#pragma once

#include <cstdint>

class QEvent;
class QObject;
class clsSubClass;

// The window property that names a window's hooking clsSubClass (its address; no reference).
constexpr const char* SubClassProperty = "SubClassProc";

// What a hooked window runs for each of its events: the hooking object's HandleMessage. True when
// the event was swallowed; a window without a hooking object keeps its events.
bool SubClassProc(QObject* hWnd, QEvent* event);
// The object that hooks the window, or none.
clsSubClass* GetSubClassObject(QObject* hWnd);

// The low and the high 16 bits of a 32-bit value as signed 16-bit integers.
constexpr int16_t LoWord(int32_t value) { return static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFFu); }
constexpr int16_t HiWord(int32_t value) { return static_cast<int16_t>(static_cast<uint32_t>(value) >> 16); }
