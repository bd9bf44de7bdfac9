// Ends the test program with SIGALRM when a scope outlasts its seconds, so
// that a hang among threads or processes fails instead of waiting for ever.
#pragma once

#include <unistd.h>

class ScopedAlarm {
  public:
    explicit ScopedAlarm(unsigned seconds) { alarm(seconds); }
    ~ScopedAlarm() { alarm(0); }
    ScopedAlarm(const ScopedAlarm&) = delete;
    ScopedAlarm& operator=(const ScopedAlarm&) = delete;
};
