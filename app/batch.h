#pragma once
// Batch mode: conversions and checks from the command line, with no display.
#include <string>
#include <vector>

// True when the arguments (without the program name) ask for a batch run.
bool est_mode_lot(const std::vector<std::string>& arguments);
// Runs it; the result is the process exit status.
int executer_mode_lot(const std::vector<std::string>& arguments);
