// A SAS transport file, read whole, then a corner of its table shown as the viewer lists it.

#include "docs/sasdataset.h"
#include "fuzzsupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = fuzz::FreshFolder(QStringLiteral("xpt"));
    const QString file = folder + QStringLiteral("data.xpt");
    if (!fuzz::WriteFile(file, fuzz::Bytes(data, size)))
        return 0;
    TSasDataset dataset;
    QString error;
    // An input the reader refuses ends the run here; the error text is not looked at.
    if (!dataset.Read(file, &error))
        return 0;
    // Only the first 32 rows and 32 columns are visited, so a file declaring huge counts cannot
    // make one run take long. A negative count leaves the loops empty, because std::min keeps it.
    const qint64 rows = std::min<qint64>(dataset.RowCount(), 32);
    const int columns = std::min(dataset.VariableCount(), 32);
    for (int c = 0; c < columns; ++c) {
        dataset.Variable(c);
        for (qint64 r = 0; r < rows; ++r) {
            dataset.MissingTag(r, c);
            dataset.DisplayText(r, c);
            dataset.Text(r, c);
        }
    }
    return 0;
}
