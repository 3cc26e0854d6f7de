#pragma once

class AutomationServer;

// The value classes on the bus: axroIQ, axroIQData and axroTraceChannels, which clients create
// through the factory (CreateIQ, CreateIQData, CreateTraceChannels), axroTraceChannel and
// axroTraceDataSet, which they reach from them, and the snapshots the program hands out
// (axroTraceSet, axroTraces, axroTrace, axroParameters, axroParameter, axroCalibrations,
// axroCalibration).
void AddValueClasses(AutomationServer& server);
