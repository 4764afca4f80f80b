#pragma once

#include <juce_events/juce_events.h>

namespace juce::detail
{
// JUCE's own dispatch step, which its modal loops use.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

// Runs the message loop on this (the message) thread for about `milliseconds`,
// so that timers and asynchronous updates happen as in a host.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Delivers every message already posted to this (the message) thread.
inline void dispatchPendingMessages()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        continue;
}
