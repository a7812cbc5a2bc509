#pragma once
// The information bar above the document tabs: two lines describing the active tab's document.
// Line 1 carries the regional data of the document's sequence, line 2 its title or path.

#include <QString>
#include <QStringList>
#include <vector>

class TDmParse;
class TItemNodeInfo;
class TSubmissionInfo;
class TLeafInfo;

enum class TInfoLineRole {
    Normal,
    Superseded,     // replaced or deleted by a later sequence (drawn red)
    CrossReferenced // another document refers to the same file (drawn fuchsia)
};

struct TInfoBar {
    bool visible = false;
    QString line1Left;
    QString line1Right;
    bool showLine1Right = false;
    QString line2;
    TInfoLineRole line2Role = TInfoLineRole::Normal;
    int statusIcon = -1; // tree icon before line 2; -1 none
    // EU sequences with several envelopes and a document bound to no country: one choice per
    // distinct country ("code - name"), and the envelope index each choice stands for.
    QStringList countryChoices;
    std::vector<int> countryEnvelopes;
    int shownEnvelope = -1; // index in the sequence's EU envelope list that line 1 describes
};

// The bar for a tab's record (a record with NotLeafInfo shows that path in the plain-file form).
// chosenEuEnvelope: the envelope the user picked in the country chooser (-1: the first choice).
TInfoBar BuildInfoBar(const TItemNodeInfo& node, const TDmParse& parse, int chosenEuEnvelope = -1);
// The plain-file form: only line 2 with the path, after a red mark unless it is a backbone.
TInfoBar BuildInfoBarForPath(const QString& path);
