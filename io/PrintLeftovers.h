#pragma once
// The print job's temporary folder and what a killed print leaves of it. A print job is
// written into "<temporary folder>/caseband-print.<pid>-<6 letters or digits>/job.spool"
// before it is handed to the print system; the folder and its file are removed when the
// job has been handed over. A print killed meanwhile leaves them (a PDF of the report), so
// the next start and the next print remove the leftovers: folders of that pattern owned by
// the user whose process is gone, and in them only the job file. No Qt.
#include <string>
#include <string_view>

// The start of the folder's name: "caseband-print.<pid>-"; the writer adds six random
// letters or digits (QTemporaryDir's "XXXXXX").
std::string PrintFolderPrefix(long pid);

// The name of the job file in the folder.
constexpr std::string_view PrintJobFileName = "job.spool";

// True for "caseband-print.<digits>-<6 letters or digits>"; `pid` is set to the digits.
bool IsPrintFolderName(std::string_view name, long& pid);

// Removes from `temporaryFolder` the print folders of processes that are gone, owned by the
// user: the job file in each, then the folder (a folder holding anything else stays).
// Returns how many folders were removed.
int RemoveLeftoverPrintFolders(const std::string& temporaryFolder);
