/*
 * Polls a condition until it holds or the time is up, testing it before the clock so that a
 * timeout of zero still gives it one try.
 */
#include "message_pump.h"

namespace {

bool TimeIsUp(ULONGLONG start, DWORD timeout_ms) {
  return GetTickCount64() - start >= timeout_ms;
}

}  // namespace

bool PumpMessagesUntil(const std::function<bool()>& condition, DWORD timeout_ms) {
  const ULONGLONG start = GetTickCount64();
  while (!condition()) {
    if (TimeIsUp(start, timeout_ms)) {
      return false;
    }
    // The 10 ms cap makes the condition be tested again even when no message arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // The peek removed the quit message, so it is posted again with its exit code.
        PostQuitMessage(static_cast<int>(message.wParam));
        return condition();
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms) {
  const ULONGLONG start = GetTickCount64();
  while (!condition()) {
    if (TimeIsUp(start, timeout_ms)) {
      return false;
    }
    Sleep(20);
  }
  return true;
}
