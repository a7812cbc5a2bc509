// The XPath mapping engine: a mapping file and an envelope in one input, separated by a
// separator line. Without a separator the input is the envelope and the installed mapping
// applies. The first byte picks the region (Swiss, Gulf or South African envelopes).

#include "app/xmlutil.h"
#include "fuzzsupport.h"
#include "model/model.h"
#include "regional/xpathenvelope.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int region = data[0] % 3;
    const auto [first, second] = fuzz::SplitInput(fuzz::Bytes(data + 1, size - 1));
    QString mapping;
    QByteArray envelope;
    if (second.isNull()) {
        const char* names[] = {"CH", "GC", "ZA"};
        mapping = XPathMappingFileName(QString::fromLatin1(names[region]));
        envelope = first;
    } else {
        mapping = fuzz::FreshFolder(QStringLiteral("xpath")) + QStringLiteral("XPATH.ini");
        if (!fuzz::WriteFile(mapping, first))
            return 0;
        envelope = second;
    }
    qx::ParseResult parsed = qx::parseMemory(envelope);
    if (!parsed.doc)
        return 0;
    xmlNode* root = qx::root(parsed.doc.get());
    TSubmissionInfo submission;
    switch (region) {
    case 0:
        ParseCHEnvelopesWith(root, &submission, mapping);
        break;
    case 1:
        ParseGCEnvelopesWith(root, &submission, mapping);
        break;
    default:
        ParseZAEnvelopeWith(root, &submission, mapping);
        break;
    }
    return 0;
}
