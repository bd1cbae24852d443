#ifndef DORVEL_HOST_TESTS_SUPPORT_MESSAGE_PUMP_H_
#define DORVEL_HOST_TESTS_SUPPORT_MESSAGE_PUMP_H_

#include <windows.h>

#include <functional>

// Dispatches this thread's messages until the condition holds or the time is
// up; answers whether the condition held. A quit message is left in the queue.
bool PumpMessagesUntil(const std::function<bool()>& condition, DWORD timeout_ms);

// Waits, without dispatching anything, for a condition that other processes make true.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms);

#endif  // DORVEL_HOST_TESTS_SUPPORT_MESSAGE_PUMP_H_
