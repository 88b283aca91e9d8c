#include "app/signals.h"

#include <signal.h>

#include <initializer_list>

namespace sky {
namespace {

void onQuitSignal(int sig) { caughtQuitSignal = sig; }

}  // namespace

void catchQuitSignals() {
  struct sigaction action = {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a read waiting for the driver's next line returns
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

}  // namespace sky
