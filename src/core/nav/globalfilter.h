#pragma once
// The filter state shared by every navigation tree.

#include <QString>

struct TGlobalFilter {
    bool NewFilter = false;
    bool AppendFilter = false;
    bool ReplaceFilter = false;
    bool DeleteFilter = false;
    bool Module1Filter = false;
    bool Module2Filter = false;
    bool Module3Filter = false;
    bool Module4Filter = false;
    bool Module5Filter = false;
    QString CountryFilter;

    bool AnyModuleFilter() const {
        return Module1Filter || Module2Filter || Module3Filter || Module4Filter || Module5Filter;
    }
};
