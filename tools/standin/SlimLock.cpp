#include "SlimLock.h"

void SlimCondition::WaitOnce(std::unique_lock<SlimLock>& held)
{
    // Without a time limit the wait ends only when woken, so it cannot fail.
    SleepConditionVariableSRW(&condition_, &held.mutex()->lock_, INFINITE, 0);
}
