// store_path.h — whether the settings store can live in a data folder.
#pragma once

#include <string>

// Empty when the store file in `dataDir` has a path the store accepts; else the plain reason.
std::string storePathProblem(const std::string& dataDir);
