#pragma once

#include <string>

// A temporary XDG_CONFIG_HOME for the whole test process. Tests that need a
// fresh, empty data folder call makeFresh(), which points XDG_CONFIG_HOME at a
// new empty directory and returns its path (and drops the notices about the
// files of the old one that no editor has told yet).
namespace TestDataFolder
{
void installForProcess();
void removeForProcess();
std::string makeFresh();
std::string current();
}
