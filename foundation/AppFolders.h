#pragma once

#include <string>

// Where the running program and its data files live. The program's folder and name come from the
// running executable; the data files (settings, kits, sweep sets) lie beside it when that folder
// is writable, else in the user's configuration folder ($XDG_CONFIG_HOME or ~/.config, then the
// program's name). Folders end in "/".

// The folder of the running executable.
std::string ProgramFolder();
// The executable's file name without its extension ("Torvan").
std::string ProgramName();
// The folder of the data files; created when it is the configuration folder.
std::string DataFolder();
// Makes the data folder (and those above it) when it is missing; 0, or the errno of the folder
// that could not be made.
int MakeDataFolder();

// The data folder for a program folder that is (not) writable, from the environment's values
// (either may be empty).
std::string ChooseDataFolder(const std::string& programFolder, bool programFolderWritable,
                             const std::string& programName, const std::string& xdgConfigHome,
                             const std::string& home);

// Puts the program somewhere else (tests, and a program hosted by another executable); an empty
// dataFolder means the program folder. An empty programFolder returns to the running executable.
void SetAppLocation(const std::string& programFolder, const std::string& programName,
                    const std::string& dataFolder = {});
