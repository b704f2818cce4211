// What the layers add to "error.log", the run-time error report's file.
//
// The error report (console/error_report.h) writes the log; it knows the
// console's own state and nothing above or beside it. Each layer that owns
// state worth seeing after a crash registers it here, in the current runtime
// root:
//   - a section: a title and its lines at the time of the report (the table
//     engine's open work areas, the output layer's capture switches);
//   - a setting: a value that belongs in the log's list of program-wide
//     settings but is owned by a layer (the table engine's "Deleted").
// Registering a title or a name again replaces it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace skelbo2::core {

using ErrorLogLines = std::function<std::vector<std::string>()>;
using ErrorLogValue = std::function<std::string()>;

struct ErrorLogContributions {
  std::map<std::string, ErrorLogLines> sections;  // written in title order
  std::map<std::string, ErrorLogValue> settings;  // by the setting's name in the list
};

void AddErrorLogSection(std::string title, ErrorLogLines lines);
void AddErrorLogSetting(std::string name, ErrorLogValue value);

// Everything registered in the current runtime root.
const ErrorLogContributions& ErrorLogAdditions();

}  // namespace skelbo2::core
