// SAS transport files written with ReadStat's own writer are read back cell by cell, through the
// dataset and through the table model; damaged files end in a message.

#include "docs/sasdataset.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <readstat.h>
#include <variant>
#include <vector>

// Gives GoogleTest a readable text form for QString values, so a failed QString comparison prints
// the strings rather than raw bytes.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// Data callback that ReadStat calls for every block it emits: ctx is the QFile handed to the
// begin-writing call, and the result is the byte count QFile::write reports (-1 on failure), which
// ReadStat takes as the count written.
ssize_t WriteBytes(const void* data, size_t len, void* ctx) {
    return ssize_t(static_cast<QFile*>(ctx)->write(static_cast<const char*>(data), qint64(len)));
}

// One cell to write: a number, a missing value (tag 0 = ordinary, else special) or a text.
struct Missing {
    // Zero writes an ordinary missing value; any other character writes a special missing value
    // with that tag. When read back, an ordinary missing reports '.' as its tag.
    char tag = 0;
};
using Cell = std::variant<double, Missing, const char*>;

// One variable of the written dataset: width is the storage width passed to ReadStat (bytes for
// text columns), and a null format leaves the variable without a display format.
struct ColumnSpec {
    const char* name;
    const char* label;
    const char* format;
    bool numeric;
    size_t width;
};

// version 5 or 8: transport file; 0: sas7bdat.
bool WriteDataset(const QString& path, int version, const std::vector<ColumnSpec>& columns,
                  const std::vector<std::vector<Cell>>& rows, const char* fileLabel) {
    // The QFile lives until the function returns, so every byte ReadStat writes through WriteBytes
    // lands in it before the destructor closes the file.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // ReadStat needs this order: writer setup, table and file labels, every variable added, begin
    // writing with the row count, then per row begin_row, one insert per variable and end_row,
    // then end_writing and free.
    readstat_writer_t* writer = readstat_writer_init();
    readstat_set_data_writer(writer, WriteBytes);
    // Version 0 skips this call and leaves ReadStat's default, because that case writes sas7bdat
    // below instead of a transport file.
    if (version > 0)
        readstat_writer_set_file_format_version(writer, uint8_t(version));
    readstat_writer_set_table_name(writer, "LB");
    readstat_writer_set_file_label(writer, fileLabel);
    std::vector<readstat_variable_t*> vars;
    for (const ColumnSpec& c : columns) {
        readstat_variable_t* v =
            readstat_add_variable(writer, c.name, c.numeric ? READSTAT_TYPE_DOUBLE : READSTAT_TYPE_STRING, c.width);
        readstat_variable_set_label(v, c.label);
        if (c.format)
            readstat_variable_set_format(v, c.format);
        vars.push_back(v);
    }
    // ok chains every later step: once a call fails, the && short-circuits all remaining inserts
    // and row calls, but the writer is still freed below.
    bool ok = (version > 0 ? readstat_begin_writing_xport(writer, &file, long(rows.size()))
                           : readstat_begin_writing_sas7bdat(writer, &file, long(rows.size()))) == READSTAT_OK;
    for (const auto& row : rows) {
        ok = ok && readstat_begin_row(writer) == READSTAT_OK;
        // Cell c goes to the c-th added variable, so each row lists its cells in the same order as
        // columns.
        for (size_t c = 0; ok && c < row.size(); ++c) {
            readstat_error_t rc = READSTAT_OK;
            // The variant's active alternative picks the insert call: double, tagged or ordinary
            // missing, or a text.
            if (const double* d = std::get_if<double>(&row[c]))
                rc = readstat_insert_double_value(writer, vars[c], *d);
            else if (const Missing* m = std::get_if<Missing>(&row[c]))
                rc = m->tag ? readstat_insert_tagged_missing_value(writer, vars[c], m->tag)
                            : readstat_insert_missing_value(writer, vars[c]);
            else
                rc = readstat_insert_string_value(writer, vars[c], std::get<const char*>(row[c]));
            ok = rc == READSTAT_OK;
        }
        ok = ok && readstat_end_row(writer) == READSTAT_OK;
    }
    // end_writing runs only if every earlier step succeeded; its result decides what the function
    // returns.
    ok = ok && readstat_end_writing(writer) == READSTAT_OK;
    readstat_writer_free(writer);
    return ok;
}

// Each test gets its own temporary directory, removed with the fixture, so file names can repeat
// between tests.
struct SasFixture : ::testing::Test {
    QTemporaryDir dir;
};

struct VersionCase {
    int version;
    const char* valueName; // v5 names stop at 8 characters
    const char* valueLabel;
};

// Runs the round-trip test once per VersionCase listed in INSTANTIATE_TEST_SUITE_P below.
class DatasetFormats : public SasFixture, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DatasetFormats, EveryCellReadsBackExactly) {
    const VersionCase vc = GetParam();
    // Only the first column changes per format, to check that version 8 and sas7bdat keep long
    // names and labels that version 5 cannot hold.
    const std::vector<ColumnSpec> columns = {
        {vc.valueName, vc.valueLabel, nullptr, true, 8},
        {"AMOUNT", "Amount", "8.2", true, 8},
        {"VISITDT", "Visit date", "DATE9.", true, 8},
        {"SUBJECT", "Subject name", "$20.", false, 20},
    };
    // Date values are days counted from 1960-01-01: 21915 reads as 01JAN2020, 0 as 01JAN1960, -1
    // as 31DEC1959, and 21915.5 still shows its whole day. Texts cover empty, leading blanks,
    // trailing blanks and a UTF-8 letter outside ASCII.
    const std::vector<std::vector<Cell>> rows = {
        {1.0, 3.0, 21915.0, "alpha"},
        {2.5, -7.1, 0.0, ""},
        {-3.0, Missing{'A'}, Missing{}, "  lead"},
        {Missing{}, 0.0, -1.0, "caf\xc3\xa9"},
        {1234567.125, 12.345, 21915.5, "with trailing   "},
        {-0.001, 1e6, 22280.0, "x"},
    };
    // The file extension follows the format being written, so the reader is given a name matching
    // its contents.
    const QString path = dir.filePath(vc.version > 0 ? QStringLiteral("lb.xpt") : QStringLiteral("lb.sas7bdat"));
    ASSERT_TRUE(WriteDataset(path, vc.version, columns, rows, "Laboratory results"));

    auto dataset = std::make_shared<TSasDataset>();
    QString error;
    ASSERT_TRUE(dataset->Read(path, &error)) << error.toStdString();
    if (vc.version > 0) { // ReadStat's sas7bdat writer stores no table name
        EXPECT_EQ(dataset->TableName(), QStringLiteral("LB"));
    }
    EXPECT_EQ(dataset->Label(), QStringLiteral("Laboratory results"));
    ASSERT_EQ(dataset->VariableCount(), 4);
    ASSERT_EQ(dataset->RowCount(), 6);
    EXPECT_EQ(dataset->Variable(0).Name, QString::fromLatin1(vc.valueName));
    EXPECT_EQ(dataset->Variable(0).Label, QString::fromLatin1(vc.valueLabel));
    EXPECT_TRUE(dataset->Variable(0).IsNumeric);
    EXPECT_FALSE(dataset->Variable(3).IsNumeric);
    EXPECT_EQ(dataset->Variable(3).StorageWidth, 20);

    // Display texts: AMOUNT uses format 8.2, so 12.345 rounds to 12.35 and 1e6 shows as
    // 1000000.00; a special missing shows its tag letter, an ordinary missing a dot; unformatted
    // numbers print in their shortest form; trailing blanks are gone.
    const char* expected[6][4] = {
        {"1", "3.00", "01JAN2020", "alpha"},
        {"2.5", "-7.10", "01JAN1960", ""},
        {"-3", "A", ".", "  lead"},
        {".", "0.00", "31DEC1959", "caf\u00e9"},
        {"1234567.125", "12.35", "01JAN2020", "with trailing"},
        {"-0.001", "1000000.00", "31DEC2020", "x"},
    };
    TSasTableModel model(dataset);
    ASSERT_EQ(model.rowCount(), 6);
    ASSERT_EQ(model.columnCount(), 4);
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            const QModelIndex index = model.index(r, c);
            EXPECT_EQ(index.data().toString(), QString::fromUtf8(expected[r][c]));
            const QVariant raw = index.data(TSasTableModel::RawValueRole);
            // RawValueRole hands back the stored value: an exact double for numbers, an invalid
            // QVariant for missing values, and the text for strings.
            if (const double* d = std::get_if<double>(&rows[size_t(r)][size_t(c)])) {
                ASSERT_EQ(raw.typeId(), QMetaType::Double);
                EXPECT_EQ(raw.toDouble(), *d); // transport files keep doubles exactly
                EXPECT_EQ(dataset->MissingTag(r, c), '\0');
            } else if (const Missing* m = std::get_if<Missing>(&rows[size_t(r)][size_t(c)])) {
                EXPECT_FALSE(raw.isValid());
                EXPECT_EQ(dataset->MissingTag(r, c), m->tag ? m->tag : '.');
            } else {
                // The expected text drops trailing blanks, because the reader strips the padding
                // of fixed-width text columns but keeps leading blanks.
                QByteArray text(std::get<const char*>(rows[size_t(r)][size_t(c)]));
                while (text.endsWith(' '))
                    text.chop(1);
                EXPECT_EQ(dataset->RawText(r, c), text);
                EXPECT_EQ(raw.toString(), QString::fromUtf8(text));
            }
        }
    }
    // The horizontal header shows the variable name, its tooltip carries the label and format, and
    // the vertical header counts rows from 1, so section 5 reads 6.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString::fromLatin1(vc.valueName));
    const QString tip = model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Visit date"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("DATE9"))) << tip.toStdString();
    EXPECT_EQ(model.headerData(5, Qt::Vertical).toInt(), 6);
    // Numeric columns align right and text columns left; the mask ignores the vertical part of the
    // alignment.
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(model.index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

// The name generator turns the three cases into XportV5, XportV8 and Sas7bdat, which appear in
// test names and filters.
INSTANTIATE_TEST_SUITE_P(Sas, DatasetFormats,
                         ::testing::Values(VersionCase{5, "RESULT", "Result value"},
                                           VersionCase{8, "RESULT_IN_ORIGINAL_UNITS",
                                                       "Result or finding in original units, as collected on the CRF"},
                                           VersionCase{0, "RESULT_IN_ORIGINAL_UNITS", "Result in original units"}),
                         [](const auto& p) {
                             return p.param.version > 0 ? "XportV" + std::to_string(p.param.version)
                                                        : std::string("Sas7bdat");
                         });

// Worked values: 21915 days from 1960-01-01 is 2020-01-01 in every date format; 21915 * 86400 +
// 3661 seconds is that day at 01:01:01; 45296 seconds is 12 * 3600 + 34 * 60 + 56, so 12:34:56. A
// negative time and an out-of-range date fall back to the plain number, and an empty or BEST
// format gives the shortest form.
TEST(SasFormat, NumbersByFormat) {
    struct Case {
        double value;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {42, "", "42"},
        {-42, "BEST12.", "-42"},
        {0.1, "", "0.1"},
        {1.0 / 3.0, "", "0.3333333333333333"},
        {1e20, "", "1e+20"},
        {2.5, "8.1", "2.5"},
        {2, "F8.3", "2.000"},
        {21915, "E8601DA10.", "2020-01-01"},
        {21915, "YYMMDD10", "2020-01-01"},
        {21915, "DATE7.", "01JAN20"},
        {21915, "MMDDYY10.", "01/01/2020"},
        {21915.0 * 86400 + 3661, "DATETIME20.", "01JAN2020:01:01:01"},
        {21915.0 * 86400 + 3661, "E8601DT19.", "2020-01-01T01:01:01"},
        {45296, "TIME8.", "12:34:56"},
        {-1, "TIME8.", "-1"},
        {1e300, "DATE9.", "1e+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(TSasDataset::FormatNumber(c.value, QString::fromLatin1(c.format)), QString::fromLatin1(c.expected));
    }
}

// Both values sit in the same column, yet one is decoded as Latin-1 and the other as UTF-8, so the
// choice is made per value, not per file.
TEST_F(SasFixture, LatinTextIsDecodedWhenNotUtf8) {
    const QString path = dir.filePath(QStringLiteral("dm.xpt"));
    ASSERT_TRUE(
        WriteDataset(path, 5, {{"NAME", "Name", nullptr, false, 8}}, {{"Mu\xf1oz"}, {"\xc3\xa9t\xc3\xa9"}}, ""));
    TSasDataset dataset;
    QString error;
    ASSERT_TRUE(dataset.Read(path, &error)) << error.toStdString();
    EXPECT_EQ(dataset.Text(0, 0), QStringLiteral("Mu\u00f1oz"));
    EXPECT_EQ(dataset.Text(1, 0), QStringLiteral("\u00e9t\u00e9"));
}

// A damaged file must either fail with a non-empty message and an empty dataset, or keep every row
// that is complete.
TEST_F(SasFixture, DamagedFilesGiveAMessageOrTheirCompleteRows) {
    const QString good = dir.filePath(QStringLiteral("good.xpt"));
    std::vector<std::vector<Cell>> rows;
    // Row i holds the number i and the text "text", so a surviving row can be checked against its
    // index.
    for (int i = 0; i < 200; ++i)
        rows.push_back({double(i), "text"});
    // Two 8-byte variables make each observation 16 bytes, the rowBytes used below.
    ASSERT_TRUE(WriteDataset(good, 5, {{"N", "", nullptr, true, 8}, {"T", "", nullptr, false, 8}}, rows, ""));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    struct Case {
        const char* name;
        QByteArray content;
        const char* file;
    };
    // Each case fails at a different stage: no bytes, filler instead of a header, a header cut at
    // 200 bytes, variable descriptions cut at 560 bytes, a sas7bdat with filler, and a plain text
    // file with an unknown extension.
    const Case cases[] = {
        {"empty", QByteArray(), "empty.xpt"},
        {"garbage", QByteArray(4000, '\x5a'), "garbage.xpt"},
        {"header only", bytes.left(200), "short.xpt"},
        {"variables cut", bytes.left(560), "cut.xpt"},
        {"garbage sas7bdat", QByteArray(8192, '\x01'), "garbage.sas7bdat"},
        {"not a dataset at all", QByteArray("just text"), "notes.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        TSasDataset dataset;
        QString error;
        EXPECT_FALSE(dataset.Read(path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(dataset.RowCount(), 0);
        EXPECT_EQ(dataset.VariableCount(), 0);
    }

    // A transport file does not record its row count: a file cut inside its observations shows the
    // complete rows before the cut, never a half row.
    const qsizetype rowBytes = 16;
    // The 200 observations take 200 * 16 = 3200 bytes, which fills exactly 40 transport records of
    // 80 bytes, so there is no padding after the last row and the data starts 3200 bytes before
    // the end.
    const qsizetype dataStart = bytes.size() - 200 * rowBytes;
    // Cutting 400 bytes removes exactly 25 rows, leaving 175; 405 bytes also cuts into row 174,
    // leaving 174; 1000 bytes leaves 2200 / 16, that is 137 complete rows.
    for (int cut : {400, 405, 1000}) {
        SCOPED_TRACE(cut);
        const QString path = dir.filePath(QStringLiteral("rows.xpt"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() - cut));
        out.close();
        TSasDataset dataset;
        QString error;
        ASSERT_TRUE(dataset.Read(path, &error)) << error.toStdString();
        // Integer division drops the partial row at the cut.
        const qint64 complete = (bytes.size() - cut - dataStart) / rowBytes;
        ASSERT_EQ(dataset.RowCount(), complete);
        EXPECT_EQ(dataset.Number(complete - 1, 0), double(complete - 1));
        EXPECT_EQ(dataset.Text(complete - 1, 1), QStringLiteral("text"));
    }

    TSasDataset dataset;
    QString error;
    // A file that does not exist fails with a message naming that cause.
    EXPECT_FALSE(dataset.Read(dir.filePath(QStringLiteral("missing.xpt")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("does not exist")));
}

TEST_F(SasFixture, StopFlagEndsReading) {
    const QString path = dir.filePath(QStringLiteral("big.xpt"));
    // 50000 one-column rows are enough for the reader to report progress more than once.
    std::vector<std::vector<Cell>> rows(50000, std::vector<Cell>{1.0});
    ASSERT_TRUE(WriteDataset(path, 5, {{"N", "", nullptr, true, 8}}, rows, ""));
    std::atomic<bool> stop{false};
    std::vector<int> seen;
    TSasDataset dataset;
    QString error;
    // The callback receives a percentage; the last report of a finished read is 100.
    ASSERT_TRUE(dataset.Read(path, &error, &stop, [&](int p) { seen.push_back(p); }));
    EXPECT_EQ(dataset.RowCount(), 50000);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);

    // With the stop flag set before the read begins, Read fails with "Cancelled." and leaves no
    // rows, even though the same object held 50000 rows from the previous read.
    stop = true;
    EXPECT_FALSE(dataset.Read(path, &error, &stop));
    EXPECT_EQ(error, QStringLiteral("Cancelled."));
    EXPECT_EQ(dataset.RowCount(), 0);
}

} // namespace
