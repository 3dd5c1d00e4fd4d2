// The batch mode belongs to the program, not to a library: build it into these
// tests too, so that its functions can be driven without starting a process.
#include "app/batch.cpp"  // NOLINT(bugprone-suspicious-include)
