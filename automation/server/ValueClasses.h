#pragma once

class AutomationServer;

// The value classes on the bus: axroIQ, axroIQData and axroTraceChannels, which clients create
// through the factory (CreateIQ, CreateIQData, CreateTraceChannels), and axroTraceChannel and
// axroTraceDataSet, which they reach from them.
void AddValueClasses(AutomationServer& server);
