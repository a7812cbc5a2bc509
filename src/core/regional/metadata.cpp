/*
 * Turns a submission's regional administrative objects into a metadata tree for display.
 * BuildMetadataBranch picks the caption key and the objects for the region, and
 * AddObjectMetadataNodes walks each object's field table in table order. Each field's label is
 * read from the INI section named after the class, and fields with no label are left out. Strings
 * become "Label: value" leaves, while lists and nested objects become labeled groups that recurse
 * into their element tables.
 */
#include "regional/metadata.h"

#include "app/folders.h"
#include "model/regions.h"
#include "regional/admintypes.h"

namespace {

TMetadataNode makeNode(const QString& element, const QString& value, const QString& displayText) {
    TMetadataNode n;
    n.Element = element;
    n.Value = value;
    n.DisplayText = displayText;
    return n;
}

// Label of a list's items: a plural label ending in a lower-case "s" loses it.
QString itemLabel(const QString& label) {
    return label.endsWith(QLatin1Char('s')) ? label.left(label.size() - 1) : label;
}

} // namespace

// For example, region "EU" reads the file MetaData/MD_EU.ini under the application folder.
QString MetadataLabelFileName(const QString& region) {
    return GetAppFolder() + QStringLiteral("MetaData/MD_") + region + QStringLiteral(".ini");
}

void AddObjectMetadataNodes(const void* object, const TClassInfo& cls, const TIniFile& labels, TMetadataNode& parent) {
    void* o = const_cast<void*>(object); // the accessors are shared with the reader; nothing is changed here
    const QString section = QString::fromLatin1(cls.Name);
    for (const TFieldInfo& f : cls.Fields) {
        // A missing label reads as an empty string, and an empty label drops the field and, for
        // lists and objects, everything below it.
        const QString label = labels.ReadString(section, QString::fromLatin1(f.Name), QString());
        switch (f.Kind) {
        case TFieldKind::String: {
            // The envelope node already names the country.
            if (qstrcmp(f.Name, "Country") == 0)
                break;
            const QString& value = *f.String(o);
            // A string field is shown only when both its label and its value are non-empty.
            if (!label.isEmpty() && !value.isEmpty())
                parent.Children.push_back(makeNode(label, value, label + QStringLiteral(": ") + value));
            break;
        }
        case TFieldKind::StringList: {
            const QStringList& list = *f.StringList(o);
            // An empty list adds no group at all, so an empty group heading is never shown.
            if (list.isEmpty() || label.isEmpty())
                break;
            TMetadataNode group = makeNode(label, QString(), label);
            const QString item = itemLabel(label);
            for (const QString& entry : list)
                group.Children.push_back(makeNode(item, entry, item + QStringLiteral(": ") + entry));
            parent.Children.push_back(std::move(group));
            break;
        }
        case TFieldKind::ObjectList: {
            const int count = f.Count(o);
            if (count == 0 || label.isEmpty())
                break;
            TMetadataNode group = makeNode(label, QString(), label);
            const QString item = itemLabel(label);
            const TClassInfo& element = f.ElementClass();
            // Each element gets a node under the singular label. The element's own labeled fields
            // are nested beneath that node, looked up in the element class's section.
            for (int i = 0; i < count; ++i) {
                TMetadataNode itemNode = makeNode(item, QString(), item);
                AddObjectMetadataNodes(f.At(o, i), element, labels, itemNode);
                group.Children.push_back(std::move(itemNode));
            }
            parent.Children.push_back(std::move(group));
            break;
        }
        case TFieldKind::Object: {
            // A labeled nested object always adds its group, even when none of its fields produce
            // a child.
            if (label.isEmpty())
                break;
            TMetadataNode group = makeNode(label, QString(), label);
            AddObjectMetadataNodes(f.Nested(o), f.ElementClass(), labels, group);
            parent.Children.push_back(std::move(group));
            break;
        }
        }
    }
}

// Returns nullopt for a region outside the recognised set. text translates a string key into the
// caption shown.
std::optional<TMetadataNode> BuildMetadataBranch(const TSubmissionInfo& q, const TIniFile& labels,
                                                 const std::function<QString(const QString&)>& text) {
    const QString& region = q.Region;
    QString key;
    // A Taiwanese 2.0 backbone carries an envelope instead of the older administrative header.
    const bool twEnvelope = region == Regions::TW && !q.TWEnvelopeList.empty();
    // Checked first, so a Taiwanese submission with envelopes gets the envelope caption and its
    // first envelope rather than the administrative header.
    if (twEnvelope)
        key = QStringLiteral("str.envelope");
    else if (region == Regions::US || region == Regions::CA || region == Regions::TW)
        key = QStringLiteral("str.admin.info");
    else if (region == Regions::JP)
        key = QStringLiteral("msg.mainunit.jpheader.caption");
    else if (region == Regions::EU || region == Regions::CH || region == Regions::GC || region == Regions::ZA)
        key = QStringLiteral("str.envelope");
    else
        return std::nullopt;

    const QString rootText = text(QStringLiteral("str.metadata"));
    TMetadataNode root = makeNode(rootText, QString(), rootText);
    root.NodeType = ntMetadataRoot;
    root.ElementKey = QStringLiteral("str.metadata");
    // For example, region "eu" gives "EU " followed by the translated caption.
    const QString regionText = region.toUpper() + QLatin1Char(' ') + text(key);
    TMetadataNode regionNode = makeNode(regionText, QString(), regionText);
    regionNode.ElementKey = key;
    regionNode.ElementPrefix = region.toUpper() + QLatin1Char(' ');

    // The region's administrative object must be non-null, because its fields are read through the
    // table accessors.
    if (region == Regions::US) {
        AddObjectMetadataNodes(q.USAdmin.get(), ClassInfoOf<TUSAdmin>(), labels, regionNode);
    } else if (region == Regions::CA) {
        AddObjectMetadataNodes(q.CAAdmin.get(), ClassInfoOf<TCAAdmin>(), labels, regionNode);
    } else if (twEnvelope) {
        // The one envelope of the file, directly under the region node: it names no country.
        AddObjectMetadataNodes(q.TWEnvelopeList.front().get(), ClassInfoOf<TTWEnvelope>(), labels, regionNode);
    } else if (region == Regions::TW) {
        AddObjectMetadataNodes(q.TWSubmInfo.get(), ClassInfoOf<TTWSubmission>(), labels, regionNode);
    } else if (region == Regions::JP) {
        AddObjectMetadataNodes(q.JPHeader.get(), ClassInfoOf<TJPHeader>(), labels, regionNode);
    } else if (region == Regions::ZA) {
        // Only the first South African envelope is shown, with its fields placed directly under
        // the region node. An empty list leaves the region node without children.
        if (!q.EnvelopeList.empty())
            AddObjectMetadataNodes(dynamic_cast<const void*>(q.EnvelopeList.front()), q.EnvelopeList.front()->ClassInfo(),
                                   labels, regionNode);
    } else {
        // The remaining envelope regions get one node per envelope, with the envelope's country as
        // the value and in the text, for example "Envelope: DE".
        const QString envelopeText = text(QStringLiteral("str.envelope"));
        for (const TEnvelope* env : q.EnvelopeList) {
            const QString country = env->EnvelopeCountry();
            TMetadataNode envNode = makeNode(envelopeText, country, envelopeText + QStringLiteral(": ") + country);
            envNode.ElementKey = QStringLiteral("str.envelope");
            // The field accessors expect the envelope's own class, not its base.
            AddObjectMetadataNodes(dynamic_cast<const void*>(env), env->ClassInfo(), labels, envNode);
            regionNode.Children.push_back(std::move(envNode));
        }
    }
    // The root always holds exactly one region node, even when that node has no children.
    root.Children.push_back(std::move(regionNode));
    return root;
}
