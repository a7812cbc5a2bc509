/*
 * Builds the parse module. The constructor installs an empty submission first, so SubmissionInfo
 * is never null before a dossier is read. It then points the backbone-title manager at each of the
 * eight regions' node-title files in the system folder, reads those title lists, and loads the
 * user settings from the same folder. ParseTitleList reads the title files region by region,
 * logging and skipping any file that fails. The destructor clears the record of dossier folders
 * opened through this object.
 */
#include "model/dmparse.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/writetarget.h"
#include "model/leafindex_p.h"
#include "model/regions.h"
#include "regional/admintypes.h"
#include "stf/stftypes.h"

TDmParse::TDmParse()
    : ApplicationInfo(std::make_unique<TApplicationInfo>()), m_emptySubmission(std::make_unique<TSubmissionInfo>()) {
    SubmissionInfo = m_emptySubmission.get();
    const QString system = GetSystemFolder();
    TBackboneInfoManager& m = BackboneInfoManager;
    m.USBackboneTitleUrl = system + RegionByCode(Regions::US)->NodeTitleFile;
    m.EUBackboneTitleUrl = system + RegionByCode(Regions::EU)->NodeTitleFile;
    m.CABackboneTitleUrl = system + RegionByCode(Regions::CA)->NodeTitleFile;
    m.JPBackboneTitleUrl = system + RegionByCode(Regions::JP)->NodeTitleFile;
    m.CHBackboneTitleURL = system + RegionByCode(Regions::CH)->NodeTitleFile;
    m.TWBackboneTitleURL = system + RegionByCode(Regions::TW)->NodeTitleFile;
    m.ZABackboneTitleURL = system + RegionByCode(Regions::ZA)->NodeTitleFile;
    m.GCBackboneTitleURL = system + RegionByCode(Regions::GC)->NodeTitleFile;
    // The eight file names must be filled in above before this call, because ParseTitleList reads
    // them from the manager.
    ParseTitleList();
    LoadUserSettings(UserSettings, system + QStringLiteral("UserSettings.xml"));
}

TDmParse::~TDmParse() {
    ForgetOpenedDossierFolders(this);
}

void TDmParse::ParseTitleList() {
    const TBackboneInfoManager& m = BackboneInfoManager;
    // Read in the order us, eu, ch, tw, ca, jp, za, gc; a file that cannot be read is logged and skipped.
    const std::pair<const QString*, const QString*> files[] = {
        {&Regions::US, &m.USBackboneTitleUrl}, {&Regions::EU, &m.EUBackboneTitleUrl},
        {&Regions::CH, &m.CHBackboneTitleURL}, {&Regions::TW, &m.TWBackboneTitleURL},
        {&Regions::CA, &m.CABackboneTitleUrl}, {&Regions::JP, &m.JPBackboneTitleUrl},
        {&Regions::ZA, &m.ZABackboneTitleURL}, {&Regions::GC, &m.GCBackboneTitleURL},
    };
    for (const auto& [region, file] : files) {
        QString error;
        // A failing file only costs its own region's titles. Its error text is logged and the loop
        // goes on, so the other regions' titles still load.
        if (!TitleLists.ParseTitleFile(*region, *file, &error))
            WriteLog(QStringLiteral("Error occured in ParseTitleList(): ") + error);
    }
}
