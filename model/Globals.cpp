// Definitions of the program-wide objects of the document model. They live in this one file
// because C++ orders construction only within a translation unit: here they are built in the
// order written and destroyed in the reverse order, the document after everything that refers
// to it and the postal-code table last.
#include "Globals.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Written after a global: its construction reports that the global before it now exists, its
// destruction that the global is about to go. Silent unless the trace variable is set.
class LifetimeMark {
public:
    explicit LifetimeMark(const char* name) : name_(name), trace_(std::getenv(GlobalsTraceVariable) != nullptr)
    {
        if (trace_)
            std::fprintf(stderr, "+%s\n", name_);
    }
    ~LifetimeMark()
    {
        if (trace_)
            std::fprintf(stderr, "-%s\n", name_);
    }
    LifetimeMark(const LifetimeMark&) = delete;
    LifetimeMark& operator=(const LifetimeMark&) = delete;

private:
    const char* name_;
    bool trace_;
};

} // namespace

typZipTable ZipTable;
static LifetimeMark zipTableMark("ZipTable");

typDocument Document;
static LifetimeMark documentMark("Document");

typCompanyInfo CompanyInfo[CompanyInfoCount];
static LifetimeMark companyInfoMark("CompanyInfo");

typRecentFileList RecentFiles;
static LifetimeMark recentFilesMark("RecentFiles");

bool IsFirstRun = false;
static LifetimeMark isFirstRunMark("IsFirstRun");

typOptionSettings OptionSettings;
static LifetimeMark optionSettingsMark("OptionSettings");

typInputHistory InputHistory;
static LifetimeMark inputHistoryMark("InputHistory");
