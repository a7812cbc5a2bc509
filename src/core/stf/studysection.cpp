// Study elements written inside backbone sections and the study leaves they list.

#include "app/xmlutil.h"
#include "model/dmparse.h"
#include "stf/stfreader.h"
#include "stf/stftypes.h"
#include "stf/stfxml.h"

std::unique_ptr<TStudySection> TDmParse::ParseStudySection(xmlNode* study, TSubmissionInfo* submission) {
    auto section = std::make_unique<TStudySection>();
    for (xmlNode* c = qx::firstElementChild(study); c; c = qx::nextElementSibling(c)) {
        if (qx::isElement(c, "title")) {
            section->StudyTitle = stfxml::OwnText(c);
        } else if (qx::isElement(c, "study-id")) {
            section->StudyID = stfxml::OwnText(c);
        } else if (qx::isElement(c, "category")) {
            if (std::optional<TSTFCategory> category = ParseSTFCategoryNode(c))
                section->STFCategoryList.push_back(*category);
        } else if (qx::isElement(c, "related-study")) {
            section->RelatedStudyList.append(stfxml::OwnText(c));
        } else if (qx::isElement(c, "study-leaf")) {
            addStudyLeaves(*section, c, submission);
        }
    }
    return section;
}

void TDmParse::addStudyLeaves(TStudySection& section, xmlNode* studyLeaf, TSubmissionInfo* submission) {
    std::unique_ptr<TLeafInfo> leaf = ParseStudyLeaf(studyLeaf, submission);
    leaf->StudySection = &section;
    section.StudyLeafList.push_back(std::move(leaf));
    // The lifecycle nests older versions inside the study-leaf that replaced them; they stay part of
    // the study (the views decide by status whether they are shown).
    for (xmlNode* c = qx::firstElementChild(studyLeaf); c; c = qx::nextElementSibling(c))
        if (qx::isElement(c, "study-leaf"))
            addStudyLeaves(section, c, submission);
}

std::unique_ptr<TLeafInfo> TDmParse::ParseStudyLeaf(xmlNode* studyLeaf, TSubmissionInfo* submission) {
    // Attributes and title as for any backbone leaf; the title keeps that reading (one line, trimmed).
    std::unique_ptr<TLeafInfo> leaf = ReadLeaf(studyLeaf, submission);
    for (xmlNode* c = qx::firstElementChild(studyLeaf); c; c = qx::nextElementSibling(c)) {
        if (qx::isElement(c, "property")) {
            if (auto property = ParseSTFPropertyNode(c))
                leaf->STFPropertyList.push_back(std::move(property));
        } else if (qx::isElement(c, "leaf-tag")) {
            // A study leaf is tagged with leaf-tag only; file-tag belongs to study tagging files.
            if (auto tag = ParseSTFFileTagNode(c))
                leaf->STFFileTagList.push_back(std::move(tag));
        }
    }
    if (!leaf->xlink_href.trimmed().isEmpty()) {
        const QString owner =
            leaf->containerFile.isEmpty() && studyLeaf->doc ? qx::documentPath(studyLeaf->doc) : leaf->containerFile;
        QString url = FolderOfFile(owner) + DecodeHref(leaf->xlink_href);
        url.replace(QLatin1Char('\\'), QLatin1Char('/'));
        leaf->url = url;
    }
    return leaf;
}
