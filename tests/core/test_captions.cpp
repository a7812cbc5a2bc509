// Sequence captions, display forms of submission types and dates, application captions and the
// metadata branch.

#include "app/inifile.h"
#include "app/settings.h"
#include "model/model.h"
#include "model/regions.h"
#include "regional/admintypes.h"
#include "regional/captions.h"
#include "regional/fieldtable.h"
#include "regional/metadata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// A small vocabulary with just the codes the cases use.
TSettings makeSettings() {
    TSettings s;
    // Code and display lists are paired by position. EU lists "MAA" after "maa", so the first
    // case-insensitive match wins and "Shadowed" is never returned. The CH entry "quoted type" has
    // a space and is reached only through a quoted item.
    s.EUSubmTypeNames << S("maa") << S("var-type2") << S("MAA");
    s.EUSubmTypeValueEX << S("Marketing Authorisation Application") << S("Variation Type II") << S("Shadowed");
    s.CHSubmTypeNames << S("new-application-nas") << S("variation-type-ii") << S("quoted type");
    s.CHSubmTypeValueEX << S("New Application NAS") << S("Variation Type II") << S("Quoted");
    s.ZASubmTypes << S("amendment");
    s.ZASubmTypesDisp << S("Amendment");
    s.GCSubmTypes << S("new-gen") << S("renewal");
    s.GCSubmTypesDisp << S("New Generic"); // shorter than the code list
    return s;
}

// The envelope is returned as a unique_ptr so a case can move it into EuEnvelopeList, which then
// owns it.
std::unique_ptr<TEuEnvelope> euEnvelope(const char* type, const char* description) {
    auto e = std::make_unique<TEuEnvelope>();
    e->SubmissionType = S(type);
    e->SubmissionDesc = S(description);
    return e;
}

// ---- display forms ----

TEST(Captions, CapitalisedFormOfTypeCodes) {
    // The code is split on hyphens and empty parts are dropped, so "-a--b-" gives "A B" and "---"
    // gives an empty text. Only the first letter of each part is raised and the rest is kept as
    // written: "pAS-gR" becomes "PAS GR". Parts are joined with single spaces.
    const std::pair<const char*, const char*> cases[] = {
        {"new-drug-application", "New Drug Application"},
        {"labeling-supplement", "Labeling Supplement"},
        {"-a--b-", "A B"},
        {"original", "Original"},
        {"pAS-gR", "PAS GR"},
        {"", ""},
        {"---", ""},
    };
    for (const auto& [code, shown] : cases)
        EXPECT_EQ(getFormatedSubmissionType(S(code)), S(shown)) << code;
}

TEST(Captions, NormalisedDates) {
    // Three forms are read: dd-Mon-yy with the year taken as 20yy (99 gives 2099) and the month
    // name matched without case; eight digits yyyymmdd; and ISO text, which passes through. An
    // unknown month name is kept as written. "2013" yields empty month and day parts. A four-digit
    // year in the dd-Mon form is returned unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"12-Jan-13", "2013-01-12"}, {"01-DEC-99", "2099-12-01"}, {"20130112", "2013-01-12"},
        {"2013-01-12", "2013-01-12"}, {"2013", "2013--"},         {"", ""},
        {"12-Foo-13", "2013-Foo-12"}, {"1-Jan-2013", "1-Jan-2013"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(getFormattedSubmissionDate(S(in)), S(out)) << in;
}

// A code with no entry comes back as it is, not capitalised. "renewal" lies beyond the shorter GC
// display list, so it too is shown as the code.
TEST(Captions, LookupTakesFirstCaseInsensitiveMatchAndFallsBackToTheCode) {
    const TSettings s = makeSettings();
    EXPECT_EQ(GetEUSubmissionTypeDisplay(s, S("MAA")), S("Marketing Authorisation Application"));
    EXPECT_EQ(GetEUSubmissionTypeDisplay(s, S("unknown")), S("unknown"));
    EXPECT_EQ(GetGCSubmissionTypeDisplay(s, S("new-gen")), S("New Generic"));
    EXPECT_EQ(GetGCSubmissionTypeDisplay(s, S("renewal")), S("renewal"));
    EXPECT_EQ(GetZASubmissionTypeDisplay(s, S("amendment")), S("Amendment"));
}

// Commas and spaces both separate items, and leading spaces are skipped. Two commas give an empty
// item between them, and a trailing comma gives an empty last item. Double quotes keep spaces
// inside one item, and a doubled quote inside them stands for a single quote. An empty text gives
// no items.
TEST(Captions, CommaTextSplitting) {
    const std::pair<const char*, QStringList> cases[] = {
        {"a, b", {S("a"), S("b")}},
        {"a b", {S("a"), S("b")}},
        {"  a,,b", {S("a"), S(""), S("b")}},
        {"a,", {S("a"), S("")}},
        {"\"quoted type\", b", {S("quoted type"), S("b")}},
        {"\"say \"\"hi\"\"\"", {S("say \"hi\"")}},
        {"", {}},
    };
    for (const auto& [text, items] : cases)
        EXPECT_EQ(SplitCommaText(S(text)), items) << text;
}

// For CH the text is split with SplitCommaText and each item is looked up, then the results are
// joined with ", ". An unmatched item such as x is kept as written. US and JP have no table and
// use the capitalised hyphen form.
TEST(Captions, SubmissionTypeByRegion) {
    const TSettings s = makeSettings();
    EXPECT_EQ(GetFormatedSubmissionType(s, S("var-type2"), Regions::EU), S("Variation Type II"));
    EXPECT_EQ(GetFormatedSubmissionType(s, S("amendment"), Regions::ZA), S("Amendment"));
    EXPECT_EQ(GetFormatedSubmissionType(s, S("new-gen"), Regions::GC), S("New Generic"));
    EXPECT_EQ(GetFormatedSubmissionType(s, S("new-application-nas, variation-type-ii"), Regions::CH),
              S("New Application NAS, Variation Type II"));
    EXPECT_EQ(GetFormatedSubmissionType(s, S("\"quoted type\",x"), Regions::CH), S("Quoted, x"));
    EXPECT_EQ(GetFormatedSubmissionType(s, S("var-type2"), Regions::US), S("Var Type2"));
    EXPECT_EQ(GetFormatedSubmissionType(s, S("var-type2"), Regions::JP), S("Var Type2"));
}

// ---- sequence captions ----

TEST(Captions, SequenceCaptionsByRegion) {
    const TSettings s = makeSettings();
    struct Case {
        const char* name;
        std::function<void(TSubmissionInfo&)> fill;
        const char* caption;
    };
    const Case cases[] = {
        {"us", [](TSubmissionInfo& q) { q.Region = Regions::US; q.SequenceNumber = S("0003");
                                          // With a type, the caption is "number <Type>"; for US
                                          // the type is the capitalised code.
                                          q.SubmissionType = S("labeling-supplement"); },
         "0003 <Labeling Supplement>"},
        {"us_without_type", [](TSubmissionInfo& q) { q.Region = Regions::US; q.SequenceNumber = S("0003");
                                                       // A date alone adds nothing to a US caption.
                                                       q.SubmissionDate = S("20130112"); },
         "0003"},
        {"eu_same_type_descriptions_both_kept",
         [](TSubmissionInfo& q) {
             q.Region = Regions::EU; q.SequenceNumber = S("0000");
             // The types of all envelopes are looked up and repeats are merged without case ("maa"
             // and "MAA" give one type). The descriptions follow in parentheses, joined with ", ".
             q.EuEnvelopeList.push_back(euEnvelope("maa", "Initial"));
             q.EuEnvelopeList.push_back(euEnvelope("MAA", "Initial MAA"));
         },
         "0000 <Marketing Authorisation Application>(Initial, Initial MAA)"},
        {"eu_second_description_contained_in_first",
         [](TSubmissionInfo& q) {
             q.Region = Regions::EU; q.SequenceNumber = S("0000");
             // A description already contained in an earlier one is left out, so only "Initial
             // MAA" remains.
             q.EuEnvelopeList.push_back(euEnvelope("maa", "Initial MAA"));
             q.EuEnvelopeList.push_back(euEnvelope("maa", "Initial"));
         },
         "0000 <Marketing Authorisation Application>(Initial MAA)"},
        {"eu_two_types",
         [](TSubmissionInfo& q) {
             q.Region = Regions::EU; q.SequenceNumber = S("0004");
             q.EuEnvelopeList.push_back(euEnvelope("maa", ""));
             // Empty and blank descriptions add no parentheses; different types are joined with ",
             // ".
             q.EuEnvelopeList.push_back(euEnvelope("var-type2", "  "));
         },
         "0004 <Marketing Authorisation Application, Variation Type II>"},
        {"eu_no_type_no_description",
         [](TSubmissionInfo& q) {
             q.Region = Regions::EU; q.SequenceNumber = S("0005");
             q.EuEnvelopeList.push_back(euEnvelope("", ""));
             q.EuEnvelopeList.push_back(euEnvelope("", ""));
         },
         "0005"},
        {"eu_without_envelopes", [](TSubmissionInfo& q) { q.Region = Regions::EU; q.SequenceNumber = S("0006"); },
         "0006"},
        {"ca_description_without_type",
         [](TSubmissionInfo& q) { q.Region = Regions::CA; q.SequenceNumber = S("0002");
                                  // A description without a type follows the number directly, with
                                  // no space and no angle brackets.
                                  q.SequenceDescription = S("Response to clarifax"); },
         "0002(Response to clarifax)"},
        {"ca_type_and_description",
         [](TSubmissionInfo& q) { q.Region = Regions::CA; q.SequenceNumber = S("0002"); q.SubmissionType = S("nds");
                                  q.SequenceDescription = S("Initial"); },
         "0002 <Nds>(Initial)"},
        {"jp_doc_id_whatever_else",
         [](TSubmissionInfo& q) { q.Region = Regions::JP; q.SequenceNumber = S("0001");
                                  // A JP DocID replaces the whole caption. Number, date and
                                  // application number are not used when it is set.
                                  q.SubmissionDate = S("20130112"); q.JPHeader->DocID = S("JP-123-0001"); },
         "JP-123-0001"},
        {"jp_without_doc_id",
         [](TSubmissionInfo& q) { q.Region = Regions::JP; q.SequenceNumber = S("0001"); q.ApplicationNumber = S("APP"); },
         "APP-0001"},
        {"tw_uses_its_header",
         [](TSubmissionInfo& q) { q.Region = Regions::TW; q.SequenceNumber = S("9999");
                                  // TW takes both the number and the type from its own header, so
                                  // the sequence's own 9999 is not shown.
                                  q.TWSubmInfo->SequenceNum = S("0002"); q.TWSubmInfo->SubmType = S("supplement"); },
         "0002 <Supplement>"},
        {"ch_list_of_types",
         [](TSubmissionInfo& q) { q.Region = Regions::CH; q.SequenceNumber = S("0001");
                                  q.SubmissionType = S("new-application-nas, variation-type-ii"); },
         "0001 <New Application NAS, Variation Type II>"},
        {"za_table", [](TSubmissionInfo& q) { q.Region = Regions::ZA; q.SequenceNumber = S("0001");
                                                q.SubmissionType = S("amendment"); },
         "0001 <Amendment>"},
        {"gc_code_beyond_display_list", [](TSubmissionInfo& q) { q.Region = Regions::GC; q.SequenceNumber = S("0001");
                                                                   // "renewal" has no display text at its position, so
                                                                   // the raw code appears inside the brackets, not
                                                                   // capitalised.
                                                                   q.SubmissionType = S("renewal"); },
         "0001 <renewal>"},
        {"other_region_date_12_jan_13",
         [](TSubmissionInfo& q) { q.Region = S("au"); q.SequenceNumber = S("0001"); q.SubmissionDate = S("12-Jan-13"); },
         "0001 <(2013-01-12)>"},
        {"other_region_date_eight_digits",
         [](TSubmissionInfo& q) { q.Region = S("au"); q.SequenceNumber = S("0001"); q.SubmissionDate = S("20130112"); },
         "0001 <(2013-01-12)>"},
        {"other_region_date_iso",
         [](TSubmissionInfo& q) { q.Region = S("au"); q.SequenceNumber = S("0001"); q.SubmissionDate = S("2013-01-12"); },
         "0001 <(2013-01-12)>"},
    };
    // A fresh TSubmissionInfo per case keeps one case's fields out of the next. The last three
    // cases use a region with no table ("au"); there the normalised date in parentheses fills the
    // angle brackets, whichever of the three date forms is stored.
    for (const Case& c : cases) {
        TSubmissionInfo q;
        c.fill(q);
        EXPECT_EQ(GetFormatSubmissionCaption(s, q), S(c.caption)) << c.name;
    }
}

// Each region takes its caption from a different place. US and ZA use the first sequence's
// application number. TW uses the last sequence's TW header, and CA the last sequence's submission
// identifier. EU joins the INNs of the last sequence's envelopes without repeats, in first-seen
// order: b, a, a, a gives "b, a". JP uses the last sequence's DocID when set, and its application
// number otherwise.
TEST(Captions, ApplicationCaptionByRegion) {
    TSubmissionInfo first, last;
    first.ApplicationNumber = S("FIRST");
    last.ApplicationNumber = S("LAST");
    last.SubmissionIdentifier = S("e123456");
    last.TWSubmInfo->ApplicationNum = S("TW-9");
    for (const char* inns : {"b", "a"}) {
        auto e = std::make_unique<TEuEnvelope>();
        e->Inns << S(inns) << S("a");
        last.EuEnvelopeList.push_back(std::move(e));
    }
    EXPECT_EQ(BuildApplicationCaption(Regions::US, &first, &last), S("FIRST"));
    EXPECT_EQ(BuildApplicationCaption(Regions::ZA, &first, &last), S("FIRST"));
    EXPECT_EQ(BuildApplicationCaption(Regions::TW, &first, &last), S("TW-9"));
    EXPECT_EQ(BuildApplicationCaption(Regions::CA, &first, &last), S("e123456"));
    EXPECT_EQ(BuildApplicationCaption(Regions::EU, &first, &last), S("b, a"));
    EXPECT_EQ(BuildApplicationCaption(Regions::JP, &first, &last), S("LAST"));
    last.JPHeader->DocID = S("DOC");
    EXPECT_EQ(BuildApplicationCaption(Regions::JP, &first, &last), S("DOC"));
    // Without a last sequence the caption is empty, even for US, which otherwise reads the first
    // sequence.
    EXPECT_EQ(BuildApplicationCaption(Regions::US, &first, nullptr), S(""));
}

// ---- metadata branch ----

TIniFile labelsFrom(QTemporaryDir& dir, const char* content) {
    // Writes the text to MD.ini and loads it as the label source. The checks are non-fatal, so a
    // failure is reported and the test goes on with whatever loaded.
    const QString path = dir.filePath(QStringLiteral("MD.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    TIniFile ini;
    EXPECT_TRUE(ini.Load(path));
    return ini;
}

// Passed as the translation function: it wraps the key in brackets, so expectations show which
// string key a text comes from.
QString keyText(const QString& key) { return QLatin1Char('[') + key + QLatin1Char(']'); }

// "DisplayText" lines of the branch, indented by depth.
void flatten(const TMetadataNode& n, int depth, QStringList& out) {
    // Two spaces per level, so each expected line shows its depth as well as its text.
    out << QString(depth * 2, QLatin1Char(' ')) + n.DisplayText;
    for (const TMetadataNode& c : n.Children)
        flatten(c, depth + 1, out);
}

// A field gets a node only when its class section labels it and its value is not empty; SeqNumber,
// Atcs and SubmissionDesc are labelled but empty here. A list field becomes a node titled by its
// label, with one child per item. Each child is titled by the label without its trailing "s". Each
// envelope node takes the envelope key as its element and the country as its value.
TEST(Metadata, OnlyLabelledNonEmptyFieldsInFieldOrder) {
    QTemporaryDir dir;
    const TIniFile labels = labelsFrom(dir, "[TEuEnvelope]\nApplicant=Applicant\nCountry=Country\n"
                                            "InventedNames=Invented names\nAtcs=ATC codes\nSeqNumber=Sequence\n"
                                            "SubmissionDesc=Description\n");
    TSubmissionInfo q;
    q.Region = Regions::EU;
    for (const char* country : {"de", "fr"}) {
        auto e = std::make_unique<TEuEnvelope>();
        e->Country = S(country);
        e->Applicant = S("Norbridge");
        e->InventedNames << S("Zorvanta") << S("Zorvanta forte");
        e->SubmissionDesc = S(""); // labelled but empty: no node
        // EnvelopeList holds plain pointers while EuEnvelopeList owns the objects. get() must come
        // before the move, because e is empty afterwards.
        q.EnvelopeList.push_back(e.get());
        q.EuEnvelopeList.push_back(std::move(e));
    }
    std::optional<TMetadataNode> root = BuildMetadataBranch(q, labels, keyText);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->NodeType, ntMetadataRoot);
    QStringList lines;
    flatten(*root, 0, lines);
    const QStringList expected = {
        S("[str.metadata]"),
        S("  EU [str.envelope]"),
        S("    [str.envelope]: de"),
        S("      Applicant: Norbridge"),
        S("      Invented names"),
        S("        Invented name: Zorvanta"),
        S("        Invented name: Zorvanta forte"),
        S("    [str.envelope]: fr"),
        S("      Applicant: Norbridge"),
        S("      Invented names"),
        S("        Invented name: Zorvanta"),
        S("        Invented name: Zorvanta forte"),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(root->Children[0].NodeType, ntMetaData);
    const TMetadataNode& env = root->Children[0].Children[0];
    EXPECT_EQ(env.Element, S("[str.envelope]"));
    EXPECT_EQ(env.Value, S("de"));
    EXPECT_EQ(env.Children[0].Element, S("Applicant"));
    EXPECT_EQ(env.Children[0].Value, S("Norbridge"));
}

// Nothing is dropped from upper-case "DATES" or from "Date", and "Status" loses its s. Every
// enclosing US class gets a label so the list is reached. The item sits at depth five, hence ten
// spaces.
TEST(Metadata, ItemLabelDropsOnlyATrailingLowerCaseS) {
    for (const auto& [label, item] : {std::pair{"Dates", "Date"}, std::pair{"Status", "Statu"},
                                      std::pair{"DATES", "DATES"}, std::pair{"Date", "Date"}}) {
        QTemporaryDir d;
        const QByteArray content =
            QByteArray("[TUSAdmin]\nApplicationInformation=App\n[TUSApplicationInformation]\nSubmission=Sub\n"
                       "[TUSSubmission]\nRelatedSequenceNumbers=") +
            label + "\n";
        const TIniFile l = labelsFrom(d, content.constData());
        TSubmissionInfo q;
        q.Region = Regions::US;
        q.USAdmin->ApplicationInformation.Submission.RelatedSequenceNumbers << S("0001");
        std::optional<TMetadataNode> root = BuildMetadataBranch(q, l, keyText);
        ASSERT_TRUE(root);
        QStringList lines;
        flatten(*root, 0, lines);
        EXPECT_EQ(lines.last(), QStringLiteral("          %1: 0001").arg(S(item))) << label;
    }
}

// Without labels no field node appears, but the region frame stays. A ZA file with labels but no
// envelope also gives only the frame. A CH envelope still gets its node, because its title comes
// from the string key and the country. JP gets a header frame, and a region without metadata (au)
// gives no branch at all.
TEST(Metadata, WithoutLabelsOrObjectsOnlyTheFrameRemains) {
    const TIniFile none;
    QStringList lines;

    TSubmissionInfo us;
    us.Region = Regions::US;
    us.USAdmin->ApplicantInfo.CompanyName = S("Halvern");
    flatten(*BuildMetadataBranch(us, none, keyText), 0, lines);
    EXPECT_EQ(lines, QStringList({S("[str.metadata]"), S("  US [str.admin.info]")}));

    lines.clear();
    TSubmissionInfo za;
    za.Region = Regions::ZA;
    QTemporaryDir dir;
    const TIniFile labels = labelsFrom(dir, "[TZAEnvelope]\nApplicant=Applicant\n");
    flatten(*BuildMetadataBranch(za, labels, keyText), 0, lines);
    EXPECT_EQ(lines, QStringList({S("[str.metadata]"), S("  ZA [str.envelope]")}));

    lines.clear();
    TSubmissionInfo ch;
    ch.Region = Regions::CH;
    auto env = std::make_unique<TCHEnvelope>();
    env->Country = S("ch");
    env->Applicant = S("Swiss AG");
    ch.EnvelopeList.push_back(env.get());
    ch.CHEnvelopeList.push_back(std::move(env));
    flatten(*BuildMetadataBranch(ch, none, keyText), 0, lines);
    EXPECT_EQ(lines, QStringList({S("[str.metadata]"), S("  CH [str.envelope]"), S("    [str.envelope]: ch")}));

    TSubmissionInfo jp;
    jp.Region = Regions::JP;
    EXPECT_EQ(BuildMetadataBranch(jp, none, keyText)->Children[0].DisplayText,
              S("JP [msg.mainunit.jpheader.caption]"));
    TSubmissionInfo other;
    other.Region = S("au");
    EXPECT_FALSE(BuildMetadataBranch(other, none, keyText));
}

// Uses the shipped ZA label file. A nested object (the submission type) shows as a labelled node
// holding its own fields. An object list (the efficacies) shows as a labelled node with one child
// per object, under the same label.
TEST(Metadata, ObjectListsAndNestedObjectsOfTheSouthAfricanEnvelope) {
    TSubmissionInfo q;
    q.Region = Regions::ZA;
    auto e = std::make_unique<TZAEnvelope>();
    e->Applicant = S("Cape Pharma");
    e->ZASubmissionType.SubmissionType = S("amendment");
    e->ZASubmissionType.Efficacies.push_back(std::make_unique<TEfficacy>());
    e->ZASubmissionType.Efficacies[0]->DataType = S("clinical");
    q.EnvelopeList.push_back(e.get());
    q.ZAEnvelopeList.push_back(std::move(e));
    // The immediately called lambda lets the loaded file be const while the load result is still
    // checked.
    const TIniFile shipped = [] {
        TIniFile ini;
        EXPECT_TRUE(ini.Load(QStringLiteral(QUELLON_DATA_DIR "/MetaData/MD_za.ini")));
        return ini;
    }();
    QStringList lines;
    flatten(*BuildMetadataBranch(q, shipped, keyText), 0, lines);
    const QStringList expected = {
        S("[str.metadata]"),
        S("  ZA [str.envelope]"),
        S("    Applicant: Cape Pharma"),
        S("    Submission"),
        S("      Submission Type: amendment"),
        S("      Efficacy data"),
        S("        Efficacy data"),
        S("          Data type: clinical"),
    };
    EXPECT_EQ(lines, expected);
}

// Every key of the shipped label files names a field of its section's class, so a typo cannot
// silently hide a field.
TEST(Metadata, ShippedLabelFilesNameExistingFields) {
    // Only classes listed here can match a section name; a section naming any other class fails
    // the ASSERT_NE below.
    const std::vector<const TClassInfo*> classes = {
        &ClassInfoOf<TUSAdmin>(),         &ClassInfoOf<TUSApplicantInfo>(),  &ClassInfoOf<TUSSubmissionDate>(),
        &ClassInfoOf<TUSProductDescription>(), &ClassInfoOf<TUSProd>(),     &ClassInfoOf<TUSApplicationInformation>(),
        &ClassInfoOf<TUSSubmission>(),    &ClassInfoOf<TEuEnvelope>(),       &ClassInfoOf<TCAAdmin>(),
        &ClassInfoOf<TTWSubmission>(),    &ClassInfoOf<TProductName>(),      &ClassInfoOf<TJPHeader>(),
        &ClassInfoOf<TJPCommonName>(),    &ClassInfoOf<TCHEnvelope>(),       &ClassInfoOf<TGalenicForm>(),
        &ClassInfoOf<TGalenicName>(),     &ClassInfoOf<TGCEnvelope>(),       &ClassInfoOf<TZAEnvelope>(),
        &ClassInfoOf<TZASubmissionType>(), &ClassInfoOf<TEfficacy>(),        &ClassInfoOf<TMultipleApplication>(),
        &ClassInfoOf<TTWEnvelope>(),      &ClassInfoOf<TTWApplicant>(),      &ClassInfoOf<TTWInventedName>(),
    };
    const QDir folder(QStringLiteral(QUELLON_DATA_DIR "/MetaData"));
    // Each region in RegionTable must have a file named MD_<code>.ini, and a missing one stops the
    // test with its path.
    for (const TRegionInfo& row : RegionTable()) {
        const QString path = folder.filePath(QStringLiteral("MD_") + row.Code + QStringLiteral(".ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QString section;
        int labelled = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            // Blank lines and ';' comments are skipped. A '[' line sets the section, with its
            // first and last characters cut off. Any other line is a key, taken before the first
            // '='.
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('['))) {
                section = line.mid(1, line.size() - 2);
                continue;
            }
            const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
            const TClassInfo* cls = nullptr;
            // The loop keeps the last class whose Name equals the section.
            for (const TClassInfo* c : classes)
                if (section == QLatin1String(c->Name))
                    cls = c;
            ASSERT_NE(cls, nullptr) << path.toStdString() << " [" << section.toStdString() << "]";
            EXPECT_NE(FindField(*cls, key.toLatin1().constData()), nullptr)
                << path.toStdString() << " " << section.toStdString() << "." << key.toStdString();
            ++labelled;
        }
        // A file that labels nothing at all fails here, so an emptied file is caught too.
        EXPECT_GT(labelled, 0) << path.toStdString();
    }
}

} // namespace
