// The mapping-file envelope reader (Swiss, Gulf, South African envelopes) and the shipped mapping files.

#include "app/inifile.h"
#include "app/xmlutil.h"
#include "model/model.h"
#include "regional/admintypes.h"
#include "regional/fieldtable.h"
#include "regional/regionalreaders.h"
#include "regional/xpathenvelope.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Converts a UTF-8 literal to QString, so expected values with non-ASCII characters such as
// "comprimés" compare equal to what the readers produce.
QString S(const char* s) { return QString::fromUtf8(s); }

// Owns a parsed document for one test; a parse error is reported through EXPECT_TRUE with the
// parser's message, but construction goes on and doc holds whatever the parser returned.
struct Xml {
    qx::DocPtr doc;
    explicit Xml(const QByteArray& text) {
        qx::ParseResult r = qx::parseMemory(text);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        doc = std::move(r.doc);
    }
    // root() is the document element. first() is its first element child, which is where the
    // envelope container sits in the backbone documents below.
    xmlNode* root() const { return qx::root(doc.get()); }
    xmlNode* first() const { return qx::firstElementChild(root()); }
};

// The trailing slash lets a mapping file name be appended directly, as kMappingDir +
// "XPATH_CH.ini".
const QString kMappingDir = QStringLiteral(QUELLON_DATA_DIR "/XPath/");

// A mapping file written for one test.
struct Mapping {
    // dir is declared first, so it exists before path is built and the file is written, and it is
    // destroyed after ini, which removes the file only once nothing refers to it.
    QTemporaryDir dir;
    QString path;
    TIniFile ini;
    // Writes the given INI text to XPATH_TEST.ini in a fresh temporary directory and loads it.
    // Tests pass m.path to the readers. A failed open or load is reported but does not stop the
    // test.
    explicit Mapping(const QByteArray& content) {
        path = dir.filePath(QStringLiteral("XPATH_TEST.ini"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        EXPECT_TRUE(ini.Load(path));
    }
};

// ---- engine ----

TEST(XPathEngine, StringListAndObjectListFields) {
    // The mapping covers each field kind: plain strings, string lists, attribute paths, an object
    // list written as Class(expression), and GalenicName, an object field whose key value
    // "anything" selects no node and which is still filled through the [TGalenicName] section.
    Mapping m(R"([TCHEnvelope]
Country=@country
ApplicationNumbers=application-number
SubmissionDesc=submission-description
InventedNames=invented-name
Applicant=applicant
SubmissionType=application/@type
ECTDSequence=ectd-sequence
GalenicForms=TGalenicForm(galenic-form)

[TGalenicForm]
Name=@name
SwissmedicNumber=swissmedic-number
GalenicNames=galenic-name
GalenicName=anything

[TGalenicName]
Language=galenic-name/@language
Name=galenic-name
)");
    // Of the application numbers, the second holds only blanks and the third holds a value with
    // blanks around it. The second galenic-form has no children, so it shows what an object-list
    // item without matching nodes looks like.
    Xml x(R"(<envelope country="ch">
      <application-number>A1</application-number>
      <application-number>   </application-number>
      <application-number>  x </application-number>
      <submission-description>first</submission-description>
      <submission-description>second</submission-description>
      <invented-name>Zorvanta</invented-name>
      <galenic-form name="Tabletten">
        <swissmedic-number>65745</swissmedic-number>
        <galenic-name language="de">Filmtabletten</galenic-name>
        <galenic-name language="fr">comprimés</galenic-name>
      </galenic-form>
      <galenic-form name="Sirup"/>
      <application type="new-application-nas"/>
      <application type="variation-type-ii"/>
      <ectd-sequence>0003</ectd-sequence>
    </envelope>)");
    TCHEnvelope e;
    // Set beforehand so the test can show that a field whose expression matches nothing is
    // overwritten rather than kept.
    e.Applicant = S("left over from an earlier envelope");
    // FillObjectFromXPathIni returns the object it filled, here &e itself.
    // MissingMappingFileGivesNothing shows the nullptr case.
    ASSERT_EQ(FillObjectFromXPathIni(&e, m.path, x.root()), &e);
    EXPECT_EQ(e.Country, S("ch"));
    // Whitespace-only entries are left out; others keep their blanks.
    EXPECT_EQ(e.ApplicationNumbers, QStringList({S("A1"), S("  x ")}));
    // A string field takes the first node found.
    EXPECT_EQ(e.SubmissionDesc, S("first"));
    // A string field whose expression matches nothing is emptied, not left as it was.
    EXPECT_EQ(e.Applicant, S(""));
    // Fields without a key in the mapping stay empty.
    EXPECT_TRUE(e.DmfNumber.isEmpty());
    EXPECT_TRUE(e.Inns.isEmpty());
    // A string-list field collects every match in document order: both application/@type
    // attributes, where a string field would keep only the first.
    EXPECT_EQ(e.SubmissionType, QStringList({S("new-application-nas"), S("variation-type-ii")}));
    EXPECT_EQ(e.ECTDSequence, S("0003"));
    ASSERT_EQ(e.GalenicForms.size(), 2u);
    const TGalenicForm& g = *e.GalenicForms[0];
    EXPECT_EQ(g.Name, S("Tabletten"));
    EXPECT_EQ(g.SwissmedicNumber, S("65745"));
    // The galenic-name nodes are searched inside each galenic-form element, not in the whole
    // envelope.
    EXPECT_EQ(g.GalenicNames, QStringList({S("Filmtabletten"), S("comprimés")}));
    // The nested object is filled from the same element through its own section.
    EXPECT_EQ(g.GalenicName.Language, S("de"));
    EXPECT_EQ(g.GalenicName.Name, S("Filmtabletten"));
    // The second form has only its name attribute, so its list stays empty and no values leak in
    // from the first form.
    EXPECT_EQ(e.GalenicForms[1]->Name, S("Sirup"));
    EXPECT_TRUE(e.GalenicForms[1]->GalenicNames.isEmpty());
}

// The passed element is treated as the document element. /envelope/applicant and //sequence
// resolve inside it even though the real root is gc-envelope, and ../x finds nothing because the
// element is given no parent.
TEST(XPathEngine, ExpressionsSeeTheElementAsDocumentElement) {
    Mapping m("[TGCEnvelope]\nApplicant=/envelope/applicant\nSequenceNumber=//sequence\nSubmissionDesc=../x\n"
              "AgencyCode=namespace::xml\nAtcs=namespace::*\n");
    Xml x(R"(<gc-envelope><x>outside</x><envelope><applicant>A</applicant><sequence>0001</sequence></envelope>
             <envelope><sequence>0002</sequence></envelope></gc-envelope>)");
    TGCEnvelope e;
    // first() is the <x> element. Its libxml2 next sibling is the first envelope because no
    // whitespace text node lies between them, so that envelope becomes the context.
    FillObjectFromXPathIni(&e, m.path, x.first()->next);
    EXPECT_EQ(e.Applicant, S("A"));
    EXPECT_EQ(e.SequenceNumber, S("0001"));
    // In the full document ../x would reach <x>outside</x>. The empty string shows the parent is
    // out of reach.
    EXPECT_EQ(e.SubmissionDesc, S(""));
    // Namespace nodes give their namespace name.
    EXPECT_EQ(e.AgencyCode, S("http://www.w3.org/XML/1998/namespace"));
    EXPECT_TRUE(e.Atcs.contains(S("http://www.w3.org/XML/1998/namespace")));
}

TEST(XPathEngine, ObjectListOfAnotherClassStaysEmpty) {
    // Also nothing from nodes that are not elements.
    const char* values[] = {"TEfficacy(multiple-applications)", "TNoSuchClass(multiple-applications)",
                            "multiple-applications", "TMultipleApplication()",
                            "TMultipleApplication(multiple-applications/@proprietary-names)",
                            "TMultipleApplication(//namespace::*)", "TMultipleApplication(//text())"};
    for (const char* value : values) {
        // A fresh mapping file for each value, so one case cannot affect the next.
        Mapping m(QByteArray("[TZAEnvelope]\nMultipleApplications=") + value +
                  "\n[TMultipleApplication]\nProprietaryNames=@proprietary-names\n");
        Xml x(R"(<za-envelope><multiple-applications proprietary-names="P"/></za-envelope>)");
        TZAEnvelope e;
        FillObjectFromXPathIni(&e, m.path, x.root());
        EXPECT_TRUE(e.MultipleApplications.empty()) << value;
    }
    // The control case has the list's own class and an expression that matches an element, and it
    // yields exactly one item filled from its own section.
    Mapping ok("[TZAEnvelope]\nMultipleApplications=TMultipleApplication(multiple-applications)\n"
               "[TMultipleApplication]\nProprietaryNames=@proprietary-names\n");
    Xml x(R"(<za-envelope><multiple-applications proprietary-names="P"/></za-envelope>)");
    TZAEnvelope e;
    FillObjectFromXPathIni(&e, ok.path, x.root());
    ASSERT_EQ(e.MultipleApplications.size(), 1u);
    EXPECT_EQ(e.MultipleApplications[0]->ProprietaryNames, S("P"));
}

// A missing mapping file makes FillObjectFromXPathIni return nullptr. ParseGCEnvelopesWith then
// adds no envelope and leaves the earlier sequence number 0004 alone.
TEST(XPathEngine, MissingMappingFileGivesNothing) {
    Xml x("<envelope/>");
    TGCEnvelope e;
    EXPECT_EQ(FillObjectFromXPathIni(&e, S("/nonexistent/XPATH_GC.ini"), x.root()), nullptr);
    TSubmissionInfo q;
    q.SequenceNumber = S("0004");
    Xml c(R"(<gc-envelope><envelope><sequence>0001</sequence></envelope></gc-envelope>)");
    ParseGCEnvelopesWith(c.root(), &q, S("/nonexistent/XPATH_GC.ini"));
    EXPECT_TRUE(q.GCEnvelopeList.empty());
    EXPECT_EQ(q.SequenceNumber, S("0004"));
}

TEST(XPathEngine, BadExpressionThrowsAndParsingKeepsEarlierEnvelopes) {
    Xml x("<envelope><a>1</a></envelope>");
    // A syntax error and an expression that yields a number instead of a node set both throw
    // TXPathError from SelectXPathNodes.
    EXPECT_THROW(SelectXPathNodes(x.root(), S("a[")), TXPathError);
    EXPECT_THROW(SelectXPathNodes(x.root(), S("count(a)")), TXPathError);

    // A failure that depends on the data: the predicate only runs where an applicant exists, so
    // the first envelope reads and the second fails. Reading stops there; the first is kept.
    Mapping m("[TCHEnvelope]\nECTDSequence=ectd-sequence\nApplicant=applicant[count(x | string(.)) > 0]\n");
    Xml c(R"(<ch-envelope>
      <envelope><ectd-sequence>0001</ectd-sequence></envelope>
      <envelope><ectd-sequence>0002</ectd-sequence><applicant>A</applicant></envelope>
      <envelope><ectd-sequence>0003</ectd-sequence></envelope></ch-envelope>)");
    TSubmissionInfo q;
    ParseCHEnvelopesWith(c.root(), &q, m.path);
    ASSERT_EQ(q.CHEnvelopeList.size(), 1u);
    // EnvelopeList grows together with CHEnvelopeList: one entry each for the one envelope read.
    EXPECT_EQ(q.EnvelopeList.size(), 1u);
    EXPECT_EQ(q.SequenceNumber, S("0001"));

    // An expression that does not compile fails on the first envelope already.
    const char* broken[] = {"applicant[@broken", "nosuch:applicant"};
    for (const char* expr : broken) {
        Mapping b(QByteArray("[TCHEnvelope]\nECTDSequence=ectd-sequence\nApplicant=") + expr + "\n");
        TSubmissionInfo q2;
        q2.SequenceNumber = S("0009");
        ParseCHEnvelopesWith(c.root(), &q2, b.path);
        EXPECT_TRUE(q2.CHEnvelopeList.empty()) << expr;
        EXPECT_EQ(q2.SequenceNumber, S("0009")) << expr;
    }
}

// ---- summary fields of the three regions ----

TEST(CHEnvelopes, EveryChildIsAnEnvelopeAndTypesAreJoined) {
    // Children are read as envelopes whatever their name: <anything> counts as the second
    // envelope.
    Mapping m("[TCHEnvelope]\nApplicationNumbers=application-number\nApplicant=applicant\n"
              "SubmissionType=application/@type\nECTDSequence=ectd-sequence\n");
    Xml c(R"(<ch-envelope>
      <envelope><application-number>1</application-number><application type="x"/><ectd-sequence>0001</ectd-sequence></envelope>
      <anything><applicant>Swiss AG</applicant><application type="a"/><application type="b"/>
        <ectd-sequence>0002</ectd-sequence></anything>
    </ch-envelope>)");
    TSubmissionInfo q;
    // Preset so the test can show that reading Swiss envelopes empties ApplicationType.
    q.ApplicationType = S("cleared");
    ParseCHEnvelopesWith(c.root(), &q, m.path);
    ASSERT_EQ(q.CHEnvelopeList.size(), 2u);
    ASSERT_EQ(q.EnvelopeList.size(), 2u);
    // The second envelope has no application number: the first one's stays.
    EXPECT_EQ(q.ApplicationNumber, S("1"));
    EXPECT_EQ(q.SequenceNumber, S("0002"));
    // Sequence, applicant and types come from the last envelope. Its two application types a and b
    // are joined with ", " into "a, b".
    EXPECT_EQ(q.SubmissionType, S("a, b"));
    EXPECT_EQ(q.Applicant, S("Swiss AG"));
    EXPECT_EQ(q.ApplicationType, S(""));
}

TEST(GCEnvelopes, OnlyEnvelopeChildrenCountAnyCase) {
    // Only children named envelope, in any letter case, are read. <other> is skipped, so the
    // sequence ends as 0002 from ENVELOPE and not 0003.
    Mapping m("[TGCEnvelope]\nCountry=@country\nSequenceNumber=sequence\nSubmissionType=submission/@type\n");
    Xml c(R"(<gc-envelope><envelope country="sa"><sequence>0001</sequence><submission type="new-gen"/></envelope>
      <ENVELOPE country="ae"><sequence>0002</sequence><submission type="renewal"/></ENVELOPE>
      <other><sequence>0003</sequence></other></gc-envelope>)");
    TSubmissionInfo q;
    ParseGCEnvelopesWith(c.root(), &q, m.path);
    ASSERT_EQ(q.GCEnvelopeList.size(), 2u);
    // Envelopes are kept in document order: index 1 is the upper-case ENVELOPE element.
    EXPECT_EQ(q.GCEnvelopeList[1]->Country, S("ae"));
    EXPECT_EQ(q.SequenceNumber, S("0002"));
    EXPECT_EQ(q.SubmissionType, S("renewal"));
}

TEST(ZAEnvelope, OnlyAnElementNamedZaEnvelopeIsRead) {
    // ZASubmissionType=x is an object field. Its own section reads submission/@type from the same
    // za-envelope element, which ends up as the summary SubmissionType.
    Mapping m("[TZAEnvelope]\nSequenceNumber=ectd-sequence\nZASubmissionType=x\n"
              "[TZASubmissionType]\nSubmissionType=submission/@type\n");
    struct Case {
        const char* xml;
        bool read;
    } cases[] = {
        {"<za-envelope><ectd-sequence>0001</ectd-sequence><submission type=\"amendment\"/></za-envelope>", true},
        {"<ZA-Envelope><ectd-sequence>0001</ectd-sequence><submission type=\"amendment\"/></ZA-Envelope>", true},
        {"<envelope><ectd-sequence>0001</ectd-sequence><submission type=\"amendment\"/></envelope>", false},
    };
    for (const Case& c : cases) {
        Xml x(c.xml);
        TSubmissionInfo q;
        q.SequenceNumber = S("0009");
        // The root itself is passed. Only an element named za-envelope, in any case, is read; for
        // <envelope> the preset 0009 stays and SubmissionType stays empty.
        ParseZAEnvelopeWith(x.root(), &q, m.path);
        EXPECT_EQ(q.ZAEnvelopeList.size(), c.read ? 1u : 0u) << c.xml;
        EXPECT_EQ(q.SequenceNumber, S(c.read ? "0001" : "0009")) << c.xml;
        EXPECT_EQ(q.SubmissionType, S(c.read ? "amendment" : "")) << c.xml;
    }
}

// ---- the shipped mapping files ----

struct ShippedMapping {
    // Pairs a shipped mapping file with the classes whose sections it must fill.
    const char* file;
    std::vector<const TClassInfo*> classes;
};

// For each shipped file, checks three things: every line fits the INI reader, every field of the
// listed classes has a non-blank key, and every non-object expression compiles.
TEST(ShippedMappings, EveryFieldHasAnExpressionAndEveryKeyAField) {
    const ShippedMapping files[] = {
        {"XPATH_CH.ini", {&ClassInfoOf<TCHEnvelope>(), &ClassInfoOf<TGalenicForm>(), &ClassInfoOf<TGalenicName>()}},
        {"XPATH_GC.ini", {&ClassInfoOf<TGCEnvelope>()}},
        {"XPATH_ZA.ini",
         {&ClassInfoOf<TZAEnvelope>(), &ClassInfoOf<TZASubmissionType>(), &ClassInfoOf<TEfficacy>(),
          &ClassInfoOf<TMultipleApplication>()}},
    };
    for (const ShippedMapping& f : files) {
        const QString path = kMappingDir + QLatin1String(f.file);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.file;
        int line = 0;
        while (!file.atEnd()) {
            // readLine keeps the line ending, so l.size() includes it.
            const QByteArray l = file.readLine();
            ++line;
            // The INI reader cuts lines at 200 bytes with the line end and the terminator.
            EXPECT_LT(l.size(), 198) << f.file << ":" << line;
        }
        TIniFile ini;
        ASSERT_TRUE(ini.Load(path)) << f.file;
        // Object fields are checked here as well: their key must exist and be non-blank even
        // though its value is not run as an expression.
        for (const TClassInfo* cls : f.classes)
            for (const TFieldInfo& field : cls->Fields)
                EXPECT_FALSE(ini.ReadString(QLatin1String(cls->Name), QLatin1String(field.Name), QString())
                                 .trimmed()
                                 .isEmpty())
                    << f.file << " " << cls->Name << "." << field.Name;
        // Every expression must compile: run each against an empty element.
        Xml empty("<e/>");
        for (const TClassInfo* cls : f.classes)
            for (const TFieldInfo& field : cls->Fields) {
                // Object fields are skipped because their key is not an expression. The engine
                // test fills GalenicName from the key value "anything".
                if (field.Kind == TFieldKind::Object)
                    continue;
                QString expr = ini.ReadString(QLatin1String(cls->Name), QLatin1String(field.Name), QString());
                if (field.Kind == TFieldKind::ObjectList) {
                    // An object-list value must start with the element class name and an opening
                    // parenthesis, for example TGalenicForm(.
                    EXPECT_TRUE(expr.startsWith(QLatin1String(field.ElementClass().Name) + QLatin1Char('(')))
                        << f.file << " " << field.Name;
                    // Keeps what lies between the first "(" and the final character:
                    // TGalenicForm(galenic-form) leaves galenic-form.
                    expr = expr.mid(expr.indexOf(QLatin1Char('(')) + 1).chopped(1);
                }
                EXPECT_NO_THROW(SelectXPathNodes(empty.root(), expr)) << f.file << " " << expr.toStdString();
            }
    }
}

// A complete backbone with namespaces and a dtd-version. x.first() is ch-envelope, whose envelope
// children are read with the shipped mapping.
TEST(ShippedMappings, SwissEnvelopeOfModule1Version13) {
    Xml x(R"(<ch:ch-backbone xmlns:ch="http://www.swissmedic.ch" xmlns:xlink="http://www.w3c.org/1999/xlink" dtd-version="1.3">
      <ch-envelope>
        <envelope country="ch">
          <application-number>65745</application-number>
          <submission-description>Neuzulassung</submission-description>
          <invented-name>Zorvanta</invented-name>
          <galenic-form name="Filmtabletten">
            <swissmedic-number>65745001</swissmedic-number>
            <galenic-name language="de">Filmtabletten</galenic-name>
            <galenic-name language="fr">comprimés pelliculés</galenic-name>
          </galenic-form>
          <dmf-number>DMF-1</dmf-number>
          <pmf-number>PMF-1</pmf-number>
          <inn>quelarstat</inn>
          <applicant>Norbridge AG</applicant>
          <dmf-holder>DMF Holder</dmf-holder>
          <pmf-holder>PMF Holder</pmf-holder>
          <agency code="CH-Swissmedic"/>
          <application type="new-application-nas"/>
          <paragraph-13-tpa>yes</paragraph-13-tpa>
          <ectd-sequence>0000</ectd-sequence>
          <related-ectd-sequence>none</related-ectd-sequence>
        </envelope>
      </ch-envelope><m1-ch/></ch:ch-backbone>)");
    TSubmissionInfo q;
    ParseCHEnvelopesWith(x.first(), &q, kMappingDir + S("XPATH_CH.ini"));
    ASSERT_EQ(q.CHEnvelopeList.size(), 1u);
    const TCHEnvelope& e = *q.CHEnvelopeList[0];
    EXPECT_EQ(e.Country, S("ch"));
    EXPECT_EQ(e.ApplicationNumbers, QStringList({S("65745")}));
    EXPECT_EQ(e.SubmissionDesc, S("Neuzulassung"));
    EXPECT_EQ(e.InventedNames, QStringList({S("Zorvanta")}));
    EXPECT_EQ(e.DmfNumber, S("DMF-1"));
    EXPECT_EQ(e.PmfNumber, S("PMF-1"));
    EXPECT_EQ(e.Inns, QStringList({S("quelarstat")}));
    EXPECT_EQ(e.Applicant, S("Norbridge AG"));
    EXPECT_EQ(e.DmfHolder, S("DMF Holder"));
    EXPECT_EQ(e.PmfHolder, S("PMF Holder"));
    EXPECT_EQ(e.Agency, S("CH-Swissmedic"));
    EXPECT_EQ(e.SubmissionType, QStringList({S("new-application-nas")}));
    EXPECT_EQ(e.Paragraph13Tpa, S("yes"));
    EXPECT_EQ(e.ECTDSequence, S("0000"));
    EXPECT_EQ(e.RelatedECTDSequences, QStringList({S("none")}));
    ASSERT_EQ(e.GalenicForms.size(), 1u);
    EXPECT_EQ(e.GalenicForms[0]->Name, S("Filmtabletten"));
    EXPECT_EQ(e.GalenicForms[0]->SwissmedicNumber, S("65745001"));
    // Both galenic names land in the list, while the object field GalenicName takes the first, the
    // German one.
    EXPECT_EQ(e.GalenicForms[0]->GalenicNames.size(), 2);
    EXPECT_EQ(e.GalenicForms[0]->GalenicName.Language, S("de"));
    // The summary fields on q are copied from the single envelope.
    EXPECT_EQ(q.ApplicationNumber, S("65745"));
    EXPECT_EQ(q.SequenceNumber, S("0000"));
    EXPECT_EQ(q.SubmissionType, S("new-application-nas"));
    EXPECT_EQ(q.Applicant, S("Norbridge AG"));
}

TEST(ShippedMappings, GulfEnvelopeOfModule1Version11) {
    // Element order and names of gc-envelope.mod (version 1.2 of the envelope module).
    Xml x(R"(<gc:gc-backbone xmlns:gc="http://sfda.gov.sa" dtd-version="1.1"><gc-envelope>
      <envelope country="sa">
        <application><number>SA-1</number><number>SA-2</number></application>
        <applicant>Gulf Pharma</applicant>
        <agency code="SA-SFDA"/>
        <atc>L01XE</atc>
        <submission type="new-gen"/>
        <submission-unit type="initial"/>
        <procedure type="national"/>
        <invented-name>Zorvanta</invented-name>
        <inn>quelarstat</inn>
        <sequence>0000</sequence>
        <related-sequence>0000</related-sequence>
        <submission-description>Initial application</submission-description>
      </envelope>
      <envelope country="ae"><application/><applicant>Gulf Pharma</applicant><agency code="AE-MOH"/>
        <submission type="new-gen"/><submission-unit type="initial"/><procedure type="gcc"/>
        <invented-name>Zorvanta</invented-name><sequence>0001</sequence><submission-description>d</submission-description>
      </envelope></gc-envelope><m1-gc/></gc:gc-backbone>)");
    TSubmissionInfo q;
    // x.first() is gc-envelope, and both of its envelope children are read.
    ParseGCEnvelopesWith(x.first(), &q, kMappingDir + S("XPATH_GC.ini"));
    ASSERT_EQ(q.GCEnvelopeList.size(), 2u);
    const TGCEnvelope& e = *q.GCEnvelopeList[0];
    EXPECT_EQ(e.Country, S("sa"));
    // Both number elements under application are collected in order.
    EXPECT_EQ(e.ApplicationNumbers, QStringList({S("SA-1"), S("SA-2")}));
    EXPECT_EQ(e.Applicant, S("Gulf Pharma"));
    EXPECT_EQ(e.AgencyCode, S("SA-SFDA"));
    EXPECT_EQ(e.SubmissionType, S("new-gen"));
    EXPECT_EQ(e.ProcedureType, S("national"));
    EXPECT_EQ(e.InventedNames, QStringList({S("Zorvanta")}));
    EXPECT_EQ(e.SequenceNumber, S("0000"));
    EXPECT_EQ(e.SubmissionDesc, S("Initial application"));
    EXPECT_EQ(e.Atcs, QStringList({S("L01XE")}));
    EXPECT_EQ(e.Inns, QStringList({S("quelarstat")}));
    EXPECT_EQ(e.RelatedSequences, QStringList({S("0000")}));
    // Nothing in this envelope gives a tracking number, so the string is empty.
    EXPECT_EQ(e.TrackingNumber, S(""));
    EXPECT_EQ(q.GCEnvelopeList[1]->ProcedureType, S("gcc"));
    // The second envelope's empty <application/> gives no number, so the first one's SA-1 stays,
    // while the sequence and submission type follow the last envelope.
    EXPECT_EQ(q.ApplicationNumber, S("SA-1"));
    EXPECT_EQ(q.SequenceNumber, S("0001"));
    EXPECT_EQ(q.SubmissionType, S("new-gen"));
}

TEST(ShippedMappings, SouthAfricanEnvelopesOfVersions1And2) {
    // One South African envelope per mapping version: name, document, expected sequence and
    // expected related sequence.
    struct Case {
        const char* name;
        const char* xml;
        const char* sequence;
        const char* related;
    } cases[] = {
        {"1.0", R"(<za-envelope>
            <application-number>ZA-1</application-number><applicant>Cape Pharma</applicant>
            <proprietary-name>Zorvanta 10 mg</proprietary-name><proprietary-name>Zorvanta 20 mg</proprietary-name>
            <dosage-form>tablet</dosage-form><inn>quelarstat</inn>
            <ectd-sequence>0001</ectd-sequence><related-ectd-sequence>0000</related-ectd-sequence>
            <submission type="amendment"><efficacy data-type="clinical" description=""/>
              <efficacy data-type="other" description="Bridging"/></submission>
            <multiple-applications proprietary-names="Zorvanta 20 mg" date-of-applications="20130204"/>
          </za-envelope>)",
         "0001", "0000"},
        {"2.1", R"(<za-envelope>
            <application-number>ZA-1</application-number><applicant>Cape Pharma</applicant>
            <proprietary-name>Zorvanta 10 mg</proprietary-name><proprietary-name>Zorvanta 20 mg</proprietary-name>
            <dosage-form>tablet</dosage-form><inn>quelarstat</inn>
            <ectd-sequence-number>0002</ectd-sequence-number><related-ectd-sequence-number>0001</related-ectd-sequence-number>
            <submission type="amendment"><efficacy data-type="clinical"/><efficacy data-type="other" description="Bridging"/></submission>
            <multiple-applications proprietary-names="Zorvanta 20 mg" date-of-applications="20130204"/>
          </za-envelope>)",
         "0002", "0001"},
    };
    for (const Case& c : cases) {
        Xml x(c.xml);
        TSubmissionInfo q;
        // The root is the za-envelope itself, as ParseZAEnvelopeWith expects.
        ParseZAEnvelopeWith(x.root(), &q, kMappingDir + S("XPATH_ZA.ini"));
        ASSERT_EQ(q.ZAEnvelopeList.size(), 1u) << c.name;
        const TZAEnvelope& e = *q.ZAEnvelopeList[0];
        EXPECT_EQ(e.ApplicationNumbers, QStringList({S("ZA-1")})) << c.name;
        EXPECT_EQ(e.Applicant, S("Cape Pharma")) << c.name;
        EXPECT_EQ(e.ProprietaryNames.size(), 2) << c.name;
        EXPECT_EQ(e.DosageForms, QStringList({S("tablet")})) << c.name;
        EXPECT_EQ(e.Inns, QStringList({S("quelarstat")})) << c.name;
        EXPECT_EQ(e.SequenceNumber, S(c.sequence)) << c.name;
        EXPECT_EQ(e.RelatedSequences, QStringList({S(c.related)})) << c.name;
        // The nested ZASubmissionType object carries its own object list of efficacies, read from
        // the submission element.
        EXPECT_EQ(e.ZASubmissionType.SubmissionType, S("amendment")) << c.name;
        ASSERT_EQ(e.ZASubmissionType.Efficacies.size(), 2u) << c.name;
        EXPECT_EQ(e.ZASubmissionType.Efficacies[0]->DataType, S("clinical")) << c.name;
        EXPECT_EQ(e.ZASubmissionType.Efficacies[1]->Desc, S("Bridging")) << c.name;
        ASSERT_EQ(e.MultipleApplications.size(), 1u) << c.name;
        EXPECT_EQ(e.MultipleApplications[0]->ProprietaryNames, S("Zorvanta 20 mg")) << c.name;
        EXPECT_EQ(e.MultipleApplications[0]->DateOfApplications, S("20130204")) << c.name;
        EXPECT_EQ(q.SequenceNumber, S(c.sequence)) << c.name;
        EXPECT_EQ(q.SubmissionType, S("amendment")) << c.name;
        EXPECT_EQ(q.ApplicationNumber, S("ZA-1")) << c.name;
    }
}

} // namespace
