#include "study/studyfiles.h"

#include "app/log.h"
#include "model/dmparse.h"
#include "model/regions.h"
#include "nav/display.h"
#include "stf/stfreader.h"
#include "stf/stftypes.h"

#include <exception>

// Collects the rows of a study's tagging-file list. It reads the header of every study tagging
// file leaf in every submission and keeps the leaves whose study ID equals studyId. Each row
// carries the leaf, a sequence caption, title, operation, path, lifecycle status text and status
// icon. Row order follows the walk over submissions and each submission's record list.
TStudyFileList BuildStudyFileList(TDmParse& parse, const QString& studyId) {
    TStudyFileList list;
    const TApplicationInfo& app = *parse.ApplicationInfo;
    const bool jp = app.Region == Regions::JP;
    const int count = app.GetSubmissionCount();
    // Submissions are visited from the highest index down to 0.
    for (int i = count - 1; i >= 0; --i) {
        const TSubmissionInfo* s = app.GetSubmissionByIndex(i);
        for (const auto& rec : s->ItemNodeInfoList) {
            TLeafInfo* leaf = rec->NodeType == ntLeaf ? rec->LeafInfo : nullptr;
            // Only leaf records whose leaf is a study tagging file are read.
            if (!leaf || !IsSTFLeaf(leaf))
                continue;
            try {
                const std::unique_ptr<TSTFLeafInfo> file = parse.ParseSTFLeafInfo(leaf->url, true);
                if (!file || file->STFStudyID != studyId)
                    continue;
                TStudyFileRow row;
                row.Leaf = leaf;
                row.SequenceId = s->SequenceNumber + QLatin1Char('/') + leaf->ID;
                // Module 1 files outside the JP region are captioned by sequence and href instead
                // of sequence and leaf ID. LinkCaption is set only for such a file in the
                // submission at the highest index; with count 3, that is i == 2, the first one
                // visited.
                if (leaf->url.contains(QLatin1String("/m1/")) && !jp) {
                    row.SequenceId = s->SequenceNumber + QLatin1Char('-') + leaf->xlink_href;
                    if (i == count - 1)
                        list.LinkCaption = true;
                }
                row.Title = leaf->title;
                row.Operation = leaf->operation;
                row.Path = leaf->url;
                // Deleted leaves get no lifecycle look-up. They show N/A and the delete icon.
                if (leaf->operation == QLatin1String("delete")) {
                    row.Status = QStringLiteral("N/A");
                    row.StatusImage = TreeIcon::DeleteLeaf;
                } else {
                    const unsigned char status = parse.GetLeafLifecycleStatus(leaf);
                    // The status value serves twice: as the key for its text and, unless the
                    // new-and-21 case applies, as the icon index.
                    row.Status = TDmParse::GetLifecycleStatusText(status);
                    // A new document still in force needs no mark.
                    row.StatusImage = leaf->operation == QLatin1String("new") && status == 21 ? -1 : int(status);
                }
                list.Rows.push_back(std::move(row));
            } catch (const std::exception& e) {
                WriteLog(QStringLiteral("An error occured in DisplaySTFList(), error message: ") +
                         QString::fromLocal8Bit(e.what()));
            }
        }
    }
    return list;
}
