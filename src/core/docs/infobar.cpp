// Information bar texts by region.

#include "docs/infobar.h"

#include "app/langmodule.h"
#include "docs/doctabs.h"
#include "docs/physicsfile.h"
#include "model/displaylookup.h"
#include "model/dmparse.h"
#include "model/lifecyclestatus.h"
#include "model/model.h"
#include "model/regions.h"
#include "regional/admintypes.h"
#include "regional/captions.h"
#include "stf/stftypes.h"

namespace {

// Red mark before the path of a document that is not a leaf.
constexpr int kPlainFileMark = 50;

// Looks up a shared string by key in the language module, so every label follows the interface
// language.
QString text(const char* key) {
    return DmLang().GetCommonStr(QString::fromLatin1(key));
}

// Builds "<label>: value", e.g. the title key with "Summary" gives the translated label, ": " and
// "Summary".
QString labelled(const char* key, const QString& value) {
    return text(key) + QStringLiteral(": ") + value;
}

// A leaf with a container file is looked up by that file first. When that finds nothing, or the
// leaf has no container file, the leaf's own SubmInfo is used, and it may be null.
const TSubmissionInfo* sequenceOf(const TDmParse& parse, const TLeafInfo& leaf) {
    if (!leaf.containerFile.isEmpty())
        if (const TSubmissionInfo* q = parse.GetSubmissionByContainerFile(leaf.containerFile))
            return q;
    return leaf.SubmInfo;
}

// US, ZA and GC share one layout: number "123456", sequence "0001" and type "nda" give
// "123456-0001 NDA " followed by the formatted submission type.
void usLike(const TDmParse& parse, const TSubmissionInfo& q, TInfoBar& bar) {
    bar.line1Left = q.ApplicationNumber + QLatin1Char('-') + q.SequenceNumber + QLatin1Char(' ') +
                    q.ApplicationType.toUpper() + QLatin1Char(' ') +
                    GetFormatedSubmissionType(parse.UserSettings, q.SubmissionType, q.Region);
    bar.line1Right = labelled("ectd.subm.date", getFormattedSubmissionDate(q.SubmissionDate));
    // The date is filled in for all three regions but shown only for US.
    bar.showLine1Right = q.Region != Regions::ZA && q.Region != Regions::GC;
}

void japan(const TSubmissionInfo& q, TInfoBar& bar) {
    if (!q.JPHeader)
        return;
    bar.line1Left = q.JPHeader->DocID;
    bar.line1Right = labelled("ectd.subm.date.jp", getFormattedSubmissionDate(q.SubmissionDate));
    bar.showLine1Right = true;
}

void canada(const TDmParse& parse, const TSubmissionInfo& q, TInfoBar& bar) {
    bar.line1Left = q.SubmissionIdentifier + QStringLiteral(" - ") + q.SequenceNumber + QLatin1Char(' ') +
                    GetFormatedSubmissionType(parse.UserSettings, q.SubmissionType, q.Region);
    bar.line1Right = labelled("ectd.subm.date", getFormattedSubmissionDate(q.SubmissionDate));
    bar.showLine1Right = true;
}

void taiwan(const TDmParse& parse, const TSubmissionInfo& q, TInfoBar& bar) {
    if (!q.TWSubmInfo)
        return;
    const TTWSubmission& tw = *q.TWSubmInfo;
    bar.line1Left = tw.ApplicationNum + QLatin1Char('-') + q.SequenceNumber + QLatin1Char(' ') +
                    tw.ApplicationType.toUpper() + QLatin1Char(' ') +
                    GetFormatedSubmissionType(parse.UserSettings, tw.SubmType, q.Region);
    bar.line1Right = labelled("ectd.subm.date", getFormattedSubmissionDate(tw.SubmDate));
    bar.showLine1Right = true;
}

void swiss(const TDmParse& parse, const TSubmissionInfo& q, TInfoBar& bar) {
    // Only the first Swiss envelope is shown, and no right half is set. Each of its submission
    // types is translated and joined with ", ".
    if (q.CHEnvelopeList.empty())
        return;
    const TCHEnvelope& e = *q.CHEnvelopeList.front();
    QStringList types;
    for (const QString& type : e.SubmissionType)
        types << GetCHSubmissionTypeDisplay(parse.UserSettings, type);
    bar.line1Left = e.ApplicationNumbers.join(QStringLiteral(", ")) + QLatin1Char('-') + e.ECTDSequence;
    if (!types.isEmpty())
        bar.line1Left += QLatin1Char(' ') + types.join(QStringLiteral(", "));
}

// Which EU envelope line 1 describes; fills the country chooser when the document does not say.
int euEnvelopeIndex(const TDmParse& parse, const TSubmissionInfo& q, const TLeafInfo& leaf, int chosen, TInfoBar& bar) {
    const auto& envelopes = q.EuEnvelopeList;
    // A single envelope needs no choice, so countryChoices stays empty and the leaf's country is
    // not consulted.
    if (envelopes.size() == 1)
        return 0;
    // The first envelope whose displayed destination starts with the leaf's country, ignoring
    // case, is used, e.g. "germ" matches a name beginning "Germany".
    const QString country = leaf.SectionSpecificCountry.get().trimmed();
    if (!country.isEmpty()) {
        for (size_t i = 0; i < envelopes.size(); ++i)
            if (GetDestinationDisplay(parse.UserSettings, envelopes[i]->Country)
                    .startsWith(country, Qt::CaseInsensitive))
                return int(i);
    }
    // No country of its own (or none of the envelopes is for it): the user chooses.
    QStringList seen;
    // There is one choice for each distinct country code, ignoring case, and the first envelope of
    // that country stands for it. Codes DE, de and FR at indices 0, 1 and 2 give choices for
    // envelopes 0 and 2.
    for (size_t i = 0; i < envelopes.size(); ++i) {
        const QString& code = envelopes[i]->Country;
        if (seen.contains(code, Qt::CaseInsensitive))
            continue;
        seen << code;
        bar.countryChoices << code + QStringLiteral(" - ") + GetDestinationDisplay(parse.UserSettings, code);
        bar.countryEnvelopes.push_back(int(i));
    }
    // The user's pick counts only when it is an envelope listed for a choice; -1 or any other
    // index falls back to the first choice, which always exists because europe passes at least one
    // envelope.
    for (int e : bar.countryEnvelopes)
        if (e == chosen)
            return e;
    return bar.countryEnvelopes.front();
}

void europe(const TDmParse& parse, const TSubmissionInfo& q, const TLeafInfo& leaf, int chosen, TInfoBar& bar) {
    if (q.EuEnvelopeList.empty())
        return;
    const int index = euEnvelopeIndex(parse, q, leaf, chosen, bar);
    bar.shownEnvelope = index;
    const TEuEnvelope& e = *q.EuEnvelopeList[size_t(index)];
    const TSettings& s = parse.UserSettings;
    // Sequence "0003" with application numbers "A" and "B" gives the destination, " 0003-A, B ",
    // then the submission type, ", " and the procedure type.
    QString line = GetDestinationDisplay(s, e.Country) + QLatin1Char(' ') + q.SequenceNumber;
    if (!e.ApplicationNumbers.isEmpty())
        line += QLatin1Char('-') + e.ApplicationNumbers.join(QStringLiteral(", "));
    line += QLatin1Char(' ') + GetEUSubmissionTypeDisplay(s, e.SubmissionType) + QStringLiteral(", ") +
            GetProcedureTypeDisplay(s, e.ProcedureType);
    bar.line1Left = line;
    // The right half appears only when the envelope lists ATC codes.
    if (!e.Atcs.isEmpty()) {
        bar.line1Right = labelled("ectd.atc", e.Atcs.join(QStringLiteral(", ")));
        bar.showLine1Right = true;
    }
}

void line1(const TDmParse& parse, const TLeafInfo& leaf, int chosen, TInfoBar& bar) {
    const TSubmissionInfo* q = sequenceOf(parse, leaf);
    if (!q)
        return;
    const QString& region = q->Region;
    if (region == Regions::US || region == Regions::ZA || region == Regions::GC)
        usLike(parse, *q, bar);
    else if (region == Regions::JP)
        japan(*q, bar);
    else if (region == Regions::CA)
        canada(parse, *q, bar);
    else if (region == Regions::TW)
        taiwan(parse, *q, bar);
    else if (region == Regions::CH)
        swiss(parse, *q, bar);
    else if (region == Regions::EU)
        europe(parse, *q, leaf, chosen, bar);
}

// Status mark and colour of line 2 for a leaf.
void leafMarks(const TDmParse& parse, TLeafInfo& leaf, TInfoBar& bar) {
    // The recomputed status is written back into the leaf. Only replaced and deleted leaves get a
    // status icon and the Superseded colour.
    const unsigned char status = RefreshDocumentStatus(&parse, leaf);
    if (status == LeafStatus::Replaced || status == LeafStatus::Deleted) {
        bar.statusIcon = status;
        bar.line2Role = TInfoLineRole::Superseded;
    }
    // This runs after the status check, so a superseded leaf that another document also refers to
    // is drawn as cross-referenced but keeps its status icon.
    if (leaf.referSameFile)
        bar.line2Role = TInfoLineRole::CrossReferenced;
}

} // namespace

TInfoBar BuildInfoBarForPath(const QString& path) {
    TInfoBar bar;
    bar.visible = true;
    bar.line2 = path;
    // Paths ending in "index.xml" keep statusIcon at -1; every other path gets kPlainFileMark.
    if (!path.endsWith(QLatin1String("index.xml")))
        bar.statusIcon = kPlainFileMark;
    return bar;
}

TInfoBar BuildInfoBar(const TItemNodeInfo& node, const TDmParse& parse, int chosenEuEnvelope) {
    // NotLeafInfo takes precedence over NodeType: such a record is shown as a plain path whatever
    // its node kind.
    if (!node.NotLeafInfo.isEmpty())
        return BuildInfoBarForPath(node.NotLeafInfo);
    switch (node.NodeType) {
    case ntPhysicsFile:
        // A physical-file node without file info gets a default bar, which is not visible.
        return node.PhysicsFileInfo ? BuildInfoBarForPath(node.PhysicsFileInfo->LongFileName) : TInfoBar();
    case ntLeaf: {
        if (!node.LeafInfo)
            return {};
        TInfoBar bar;
        bar.visible = true;
        TLeafInfo& leaf = *node.LeafInfo;
        leafMarks(parse, leaf, bar);
        bar.line2 = labelled("msg.mainunit.upper.title", leaf.title);
        line1(parse, leaf, chosenEuEnvelope, bar);
        return bar;
    }
    case ntSTFLeaf: {
        const TSTFDocContent* doc = StudyDocumentOf(node);
        if (!doc)
            return {};
        TInfoBar bar;
        bar.visible = true;
        bar.line2 = labelled("msg.mainunit.upper.title", StudyDocumentTitleWithProperty(*doc));
        if (TLeafInfo* leaf = doc->LinkLeafInfo) {
            leafMarks(parse, *leaf, bar);
            line1(parse, *leaf, chosenEuEnvelope, bar);
        }
        return bar;
    }
    // Any other node kind gets a bar that is not visible.
    default:
        return {};
    }
}
