#pragma once
#include <string>
#include <vector>

// The program's command-line arguments after its own name, as the system splits them, in
// UTF-16 so that no name outside the ANSI code page is lost.
std::vector<std::wstring> ProgramArguments();
