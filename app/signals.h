#pragma once
// The signals that ask a program to end (SIGTERM from a session manager, SIGINT from Ctrl-C,
// SIGHUP from a closed terminal) end the game as its quit does: with the settings saved.
#include <csignal>

namespace sky {

/// The signal caught, 0 until one is. Set only by the handler catchQuitSignals() installs.
inline volatile std::sig_atomic_t caughtQuitSignal = 0;

/// From now on those signals only set a flag that every loop (window, headless frames, driver)
/// checks; a blocking read of the driver's input returns at once.
void catchQuitSignals();
/// The signal that asked the game to quit, or 0.
inline int quitSignal() { return caughtQuitSignal; }

}  // namespace sky
