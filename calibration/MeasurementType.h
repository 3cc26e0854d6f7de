#pragma once

#include <cstdint>

// The measurement-type bits shared by the calibration sets, the measure ports and the graph
// views: one bit per stored data kind, and further bits for views built from the error terms.
namespace VNAMeasType {
constexpr int32_t Reflection = 0x1;           // ReturnData
constexpr int32_t Transmission = 0x2;         // ThroughData
constexpr int32_t Isolation = 0x4;            // CalIsolation
constexpr int32_t SinkImpedance = 0x8;        // CalSinkImpedance (read back as the sink view)
constexpr int32_t Open = 0x10;                // CalOpen
constexpr int32_t Short = 0x20;               // CalShort
constexpr int32_t Load = 0x40;                // CalLoad
constexpr int32_t Through = 0x80;             // CalThrough
constexpr int32_t Offset = 0x100;             // detector offset reference
constexpr int32_t Amplitude = 0x200;          // detector amplitude reference
constexpr int32_t IQ = 0x400;                 // CalIQ
constexpr int32_t SourceCurrent = 0x800;      // view
constexpr int32_t SourceMatch = 0x1000;       // view
constexpr int32_t LoadMatch = 0x2000;         // view
constexpr int32_t DeepIsolation = 0x10000;    // detector deep-isolation reference
constexpr int32_t IQIsolation = 0x20000;      // CalIQIsolation
constexpr int32_t CalibratedSource = 0x40000; // view; as a completeness test: open, short and load
constexpr int32_t Directivity = 0x100000;     // view
constexpr int32_t ReflectionTracking = 0x200000;  // view
constexpr int32_t BridgeTerm = 0x400000;      // view
constexpr int32_t ThroughPath = 0x800000;     // CalThroughPath
constexpr int32_t Signal = 0x1000000;         // SignalData (level)
constexpr int32_t SignalCalibration = 0x2000000;  // CalSignal
// Open, short and load together: the one-port terms.
constexpr int32_t OpenShortLoad = Open | Short | Load;
}  // namespace VNAMeasType
