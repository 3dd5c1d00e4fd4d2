#pragma once
// The program's version line, as --version prints it and the About box shows it:
// "Corvane 0.1.0", followed by the commit in brackets when built from a git checkout.
#include <string>

std::string ligne_version();

// The program's own licence (an SPDX name).
const char* licence_corvane();
