/*
 * Loads SAS transport and sas7bdat files through ReadStat into TSasDataset and shows them as a
 * read-only Qt table. Read picks the file kind with KindOf, then gives the parser the static
 * callbacks of TSasReadContext. These receive metadata, then each variable in index order, then
 * values, and write them straight into the dataset's members. Each variable owns one column:
 * numbers sit in a double vector beside one missing-tag byte per row, and texts are packed into
 * one byte buffer with an end offset per row. After parsing, every column is padded to the row
 * count, and the accessors, FormatNumber and TSasTableModel all read that layout.
 */
#include "docs/sasdataset.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <readstat.h>

namespace {

// What a variable's format says about display: its name (upper case, no "$") and numbers.
struct TFormatSpec {
    QString Name;
    int Width = -1;
    int Decimals = -1;
};

// "E8601DA10." gives Name "E8601DA", Width 10 and Decimals -1. "8.2" gives an empty Name, 8 and 2.
// "$CHAR20." gives "CHAR" and 20, and "BEST12" gives "BEST" and 12. A string the pattern rejects
// gives an empty Name and -1 for both numbers.
TFormatSpec ParseFormat(const QString& format) {
    // A name that may hold digits but ends in a letter (E8601DA, BEST, DATE), then width and
    // decimals: "E8601DA10.", "8.2", "BEST12", "DATE9".
    static const QRegularExpression re(
        QStringLiteral("^\\$?([A-Za-z_][A-Za-z0-9_]*[A-Za-z_]|[A-Za-z_])?(\\d*)\\.?(\\d*)$"));
    TFormatSpec spec;
    const QRegularExpressionMatch m = re.match(format.trimmed());
    if (!m.hasMatch())
        return spec;
    spec.Name = m.captured(1).toUpper();
    if (!m.captured(2).isEmpty())
        spec.Width = m.captured(2).toInt();
    if (!m.captured(3).isEmpty())
        spec.Decimals = m.captured(3).toInt();
    return spec;
}

// Indexed by month - 1, so QDate's months 1 to 12 map straight in.
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const QDate kSasEpoch(1960, 1, 1);

// Pads to at least two digits: 5 gives "05", while 123 stays "123".
QString Two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// DATE gives the day, the month abbreviation and the year, cut to two digits only at width 7. The
// slash forms always print four-digit years, and the remaining date names get the ISO form.
QString SasDate(const QDate& d, const TFormatSpec& spec) {
    const QString& n = spec.Name;
    if (n == QLatin1String("DATE")) {
        const QString year = spec.Width == 7 ? Two(d.year() % 100) : QString::number(d.year());
        return Two(d.day()) + QLatin1String(kMonths[d.month() - 1]) + year;
    }
    if (n == QLatin1String("MMDDYY"))
        return Two(d.month()) + QLatin1Char('/') + Two(d.day()) + QLatin1Char('/') + QString::number(d.year());
    if (n == QLatin1String("DDMMYY"))
        return Two(d.day()) + QLatin1Char('/') + Two(d.month()) + QLatin1Char('/') + QString::number(d.year());
    return d.toString(Qt::ISODate); // YYMMDD, E8601DA, IS8601DA
}

// Floors to whole seconds and never wraps the hours: 3725.9 gives "01:02:05", and 360000 gives
// "100:00:00".
QString SasTime(double seconds) {
    const qint64 s = qint64(std::floor(seconds));
    const qint64 hours = s / 3600;
    return (hours < 10 ? Two(int(hours)) : QString::number(hours)) + QLatin1Char(':') + Two(int(s / 60 % 60)) +
           QLatin1Char(':') + Two(int(s % 60));
}

// These three lists decide which format names FormatNumber treats as calendar values; every other
// name is formatted as a plain number.
bool IsDateFormat(const QString& n) {
    return n == QLatin1String("DATE") || n == QLatin1String("YYMMDD") || n == QLatin1String("E8601DA") ||
           n == QLatin1String("IS8601DA") || n == QLatin1String("MMDDYY") || n == QLatin1String("DDMMYY");
}
bool IsDateTimeFormat(const QString& n) {
    return n == QLatin1String("DATETIME") || n == QLatin1String("E8601DT") || n == QLatin1String("IS8601DT");
}
bool IsTimeFormat(const QString& n) {
    return n == QLatin1String("TIME") || n == QLatin1String("TOD") || n == QLatin1String("E8601TM") ||
           n == QLatin1String("IS8601TM");
}

// Each cell is decoded on its own. A cell that is not valid UTF-8 is read as Latin-1, which
// accepts every byte, so a lone byte 0xE9 becomes "é" instead of a replacement character.
QString DecodeCell(const char* data, qsizetype size) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(data, size));
    if (utf8.hasError())
        return QString::fromLatin1(data, size);
    return text;
}

} // namespace

// Tries the date, date-time and time forms first, each only for finite values inside its bound. It
// then uses the decimals from the format, then prints whole numbers as integers, then falls back
// to the shortest round-trip form. For example, 3.14159 with "8.2" gives "3.14", 42.0 with no
// format gives "42", and 0.1 gives "0.1".
QString TSasDataset::FormatNumber(double value, const QString& format) {
    const TFormatSpec spec = ParseFormat(format);
    if (std::isfinite(value)) {
        // Date formats keep to years a QDate can show; anything else falls through to the number.
        if (IsDateFormat(spec.Name) && std::fabs(value) < 3.0e6)
            return SasDate(kSasEpoch.addDays(qint64(std::floor(value))), spec);
        if (IsDateTimeFormat(spec.Name) && std::fabs(value) < 2.5e11) {
            // Flooring, not truncating, keeps the time of day non-negative: -1 gives days -1 and a
            // remainder of 86399 seconds, so "23:59:59" on the day before the epoch.
            const double days = std::floor(value / 86400.0);
            const QDate d = kSasEpoch.addDays(qint64(days));
            const QString time = SasTime(value - days * 86400.0);
            if (spec.Name == QLatin1String("DATETIME"))
                return Two(d.day()) + QLatin1String(kMonths[d.month() - 1]) + QString::number(d.year()) +
                       QLatin1Char(':') + time;
            return d.toString(Qt::ISODate) + QLatin1Char('T') + time;
        }
        if (IsTimeFormat(spec.Name) && value >= 0 && value < 3.6e9)
            return SasTime(value);
    }
    // "8.2", "F8.2", "COMMA10.2": as many decimals as the format asks for.
    if (spec.Decimals > 0 && std::isfinite(value))
        return QString::number(value, 'f', qMin(spec.Decimals, 30));
    // The bound keeps the value inside qint64 and below the point where doubles stop holding every
    // integer exactly.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// ----- reading -----

struct TSasReadContext {
    // The callbacks write straight into this dataset's members, including the private ones.
    TSasDataset* Dataset;
    // May be null; when set, raising it makes the next poll abort the parse.
    const std::atomic<bool>* Stop;
    // Points at Read's argument, which may hold no function; OnProgress checks for both cases.
    const std::function<void(int)>* Progress;
    QString Problem; // first message from ReadStat's error handler, or ours
    // Set by StopRequested so Read reports "Cancelled." instead of a parse error.
    bool Cancelled = false;
    // Starts at -1 so the first report is passed on, even one of 0.
    int LastPercent = -1;

    bool StopRequested() {
        if (Stop && Stop->load(std::memory_order_relaxed)) {
            Cancelled = true;
            return true;
        }
        return false;
    }

    // Capacity is reserved once the count is known, so OnVariable's appends do not regrow either
    // vector.
    static int OnMetadata(readstat_metadata_t* metadata, void* ctx) {
        auto* self = static_cast<TSasReadContext*>(ctx);
        const char* table = readstat_get_table_name(metadata);
        const char* label = readstat_get_file_label(metadata);
        self->Dataset->m_tableName = table ? QString::fromUtf8(table).trimmed() : QString();
        self->Dataset->m_label = label ? QString::fromUtf8(label).trimmed() : QString();
        const int vars = readstat_get_var_count(metadata);
        if (vars > 0) {
            self->Dataset->m_variables.reserve(size_t(vars));
            self->Dataset->m_columns.reserve(size_t(vars));
        }
        return READSTAT_HANDLER_OK;
    }

    static int OnVariable(int index, readstat_variable_t* variable, const char*, void* ctx) {
        auto* self = static_cast<TSasReadContext*>(ctx);
        TSasDataset& ds = *self->Dataset;
        // Variables must arrive as 0, 1, 2 and so on, so that position i in m_variables and
        // m_columns is the variable that OnValue later finds by index i.
        if (index != int(ds.m_variables.size())) {
            self->Problem = QStringLiteral("The variables of the dataset are out of order.");
            return READSTAT_HANDLER_ABORT;
        }
        TSasVariable v;
        const char* name = readstat_variable_get_name(variable);
        const char* label = readstat_variable_get_label(variable);
        const char* format = readstat_variable_get_format(variable);
        v.Name = name ? QString::fromUtf8(name).trimmed() : QString();
        v.Label = label ? QString::fromUtf8(label).trimmed() : QString();
        v.Format = format ? QString::fromUtf8(format).trimmed() : QString();
        v.IsNumeric = readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_NUMERIC;
        v.StorageWidth = int(readstat_variable_get_storage_width(variable));
        ds.m_variables.push_back(v);
        // Each variable gets its column in the same step, which keeps the two vectors the same
        // length.
        ds.m_columns.emplace_back();
        return READSTAT_HANDLER_OK;
    }

    static int OnValue(int obsIndex, readstat_variable_t* variable, readstat_value_t value, void* ctx) {
        auto* self = static_cast<TSasReadContext*>(ctx);
        TSasDataset& ds = *self->Dataset;
        const int column = readstat_variable_get_index(variable);
        if (column < 0 || size_t(column) >= ds.m_columns.size() || obsIndex < 0) {
            self->Problem = QStringLiteral("A value does not belong to any variable of the dataset.");
            return READSTAT_HANDLER_ABORT;
        }
        // The stop flag is polled only on column 0 of every 16384th observation (0, 16384, 32768
        // and so on), which keeps the atomic load off most cells.
        if (column == 0 && (obsIndex & 0x3fff) == 0 && self->StopRequested())
            return READSTAT_HANDLER_ABORT;
        TSasDataset::TColumn& col = ds.m_columns[size_t(column)];
        const size_t row = size_t(obsIndex);
        if (ds.m_variables[size_t(column)].IsNumeric) {
            // Cells a file skipped stay missing.
            if (col.Numbers.size() < row) {
                // Rows skipped for this column become 0.0 with system missing '.': when row 5
                // arrives and 3 values are stored, rows 3 and 4 are filled.
                col.Numbers.resize(row, 0.0);
                col.Missing.resize(row, '.');
            }
            double number = 0;
            char missing = 0;
            // missing stays 0 for a present value. A tagged missing value keeps its letter in
            // upper case, so 'a' becomes 'A'. System missing, a tag of 0 and any unexpected value
            // type all become '.'.
            if (readstat_value_is_tagged_missing(value)) {
                const char tag = readstat_value_tag(value);
                missing = tag ? char(std::toupper(static_cast<unsigned char>(tag))) : '.';
            } else if (readstat_value_is_system_missing(value)) {
                missing = '.';
            } else {
                switch (readstat_value_type(value)) {
                case READSTAT_TYPE_INT8:
                    number = readstat_int8_value(value);
                    break;
                case READSTAT_TYPE_INT16:
                    number = readstat_int16_value(value);
                    break;
                case READSTAT_TYPE_INT32:
                    number = readstat_int32_value(value);
                    break;
                case READSTAT_TYPE_FLOAT:
                    number = readstat_float_value(value);
                    break;
                case READSTAT_TYPE_DOUBLE:
                    number = readstat_double_value(value);
                    break;
                default:
                    missing = '.';
                    break;
                }
            }
            // A row equal to the size is appended; an earlier row seen again overwrites the stored
            // value.
            if (col.Numbers.size() == row) {
                col.Numbers.push_back(number);
                col.Missing.push_back(missing);
            } else {
                col.Numbers[row] = number;
                col.Missing[row] = missing;
            }
        } else {
            // Skipped rows get empty texts: each end offset equals the current end, so the row
            // spans zero bytes.
            if (col.Ends.size() < row)
                col.Ends.resize(row, uint32_t(col.Chars.size()));
            const char* s = readstat_string_value(value);
            size_t len = s ? std::strlen(s) : 0;
            // Trailing spaces and NULs are dropped before storing; leading ones stay.
            while (len > 0 && (s[len - 1] == ' ' || s[len - 1] == '\0'))
                --len;
            // Ends holds 32-bit offsets into Chars, so a column whose text would pass that range
            // stops the read instead of wrapping.
            if (col.Chars.size() + len > std::numeric_limits<uint32_t>::max()) {
                self->Problem = QStringLiteral("The dataset is too large to be shown.");
                return READSTAT_HANDLER_ABORT;
            }
            // Unlike numbers, text in the packed buffer cannot be overwritten, so a repeated or
            // earlier row for a text column aborts the read.
            if (col.Ends.size() != row) {
                self->Problem = QStringLiteral("The observations of the dataset are out of order.");
                return READSTAT_HANDLER_ABORT;
            }
            // Chars holds all texts of the column back to back, and Ends[r] is the offset just
            // past row r.
            col.Chars.append(s ? s : "", len);
            col.Ends.push_back(uint32_t(col.Chars.size()));
        }
        // The row count is the highest observation index seen in any column, plus one.
        if (qint64(obsIndex) + 1 > ds.m_rowCount)
            ds.m_rowCount = qint64(obsIndex) + 1;
        return READSTAT_HANDLER_OK;
    }

    // Only the first message is kept; later ones, and a null message, leave Problem unchanged.
    static void OnError(const char* message, void* ctx) {
        auto* self = static_cast<TSasReadContext*>(ctx);
        if (self->Problem.isEmpty() && message)
            self->Problem = QString::fromUtf8(message).trimmed();
    }

    // Also polls the stop flag. Progress arrives as a fraction, so 0.5 gives 50, and a percent
    // equal to the last one is not reported again.
    static int OnProgress(double progress, void* ctx) {
        auto* self = static_cast<TSasReadContext*>(ctx);
        if (self->StopRequested())
            return READSTAT_HANDLER_ABORT;
        const int percent = qBound(0, int(progress * 100.0), 100);
        if (self->Progress && *self->Progress && percent != self->LastPercent) {
            self->LastPercent = percent;
            (*self->Progress)(percent);
        }
        return READSTAT_HANDLER_OK;
    }
};

// The suffix decides alone when it is "xpt" or "sas7bdat". Other names are judged by their first
// 80 bytes, which must start with one of the two transport header lines or with the 32-byte
// sas7bdat signature. A file that cannot be opened is Unknown.
TSasDataset::TFileKind TSasDataset::KindOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xpt"))
        return TFileKind::Xport;
    if (suffix == QLatin1String("sas7bdat"))
        return TFileKind::Sas7bdat;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return TFileKind::Unknown;
    const QByteArray head = f.read(80);
    if (head.startsWith("HEADER RECORD*******LIBRARY HEADER RECORD!!!!!!!") ||
        head.startsWith("HEADER RECORD*******LIBV8   HEADER RECORD!!!!!!!"))
        return TFileKind::Xport;
    static const unsigned char kSas7bdatMagic[32] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0x00, 0xc2, 0xea, 0x81, 0x60, 0xb3, 0x14, 0x11, 0xcf, 0xbd, 0x92,
                                                     0x08, 0x00, 0x09, 0xc7, 0x31, 0x8c, 0x18, 0x1f, 0x10, 0x11};
    if (head.size() >= 32 && std::memcmp(head.constData(), kSas7bdatMagic, 32) == 0)
        return TFileKind::Sas7bdat;
    return TFileKind::Unknown;
}

bool TSasDataset::Read(const QString& path, QString* error, const std::atomic<bool>* stop,
                       const std::function<void(int)>& progress) {
    // A null error pointer is redirected to this local, so the code below can always assign
    // through error.
    QString ignored;
    if (!error)
        error = &ignored;
    // The message and the whole dataset are reset first, so a failed read never leaves data from
    // an earlier file.
    error->clear();
    *this = TSasDataset();
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("The file %1 does not exist.").arg(name);
        return false;
    }
    const TFileKind kind = KindOf(path);
    if (kind == TFileKind::Unknown) {
        *error = QStringLiteral("%1 is not a SAS dataset (transport or sas7bdat file).").arg(name);
        return false;
    }

    // The context holds pointers to this dataset, the stop flag and the progress function; the
    // parse below runs to completion before Read returns.
    TSasReadContext ctx{this, stop, &progress};
    readstat_parser_t* parser = readstat_parser_init();
    if (!parser) {
        *error = QStringLiteral("Out of memory.");
        return false;
    }
    readstat_set_metadata_handler(parser, &TSasReadContext::OnMetadata);
    readstat_set_variable_handler(parser, &TSasReadContext::OnVariable);
    readstat_set_value_handler(parser, &TSasReadContext::OnValue);
    readstat_set_error_handler(parser, &TSasReadContext::OnError);
    readstat_set_progress_handler(parser, &TSasReadContext::OnProgress);
    const QByteArray native = QFile::encodeName(path);
    const readstat_error_t rc = kind == TFileKind::Xport ? readstat_parse_xport(parser, native.constData(), &ctx)
                                                         : readstat_parse_sas7bdat(parser, native.constData(), &ctx);
    // The parser is freed before the result is examined; by then the callbacks have already filled
    // this dataset.
    readstat_parser_free(parser);

    // A file that parses but declares no variables is treated as a failure with its own reason.
    if (rc == READSTAT_OK && m_variables.empty())
        ctx.Problem = QStringLiteral("the file holds no variables");
    if (rc != READSTAT_OK || m_variables.empty()) {
        // Cancellation takes precedence over any error text. ReadStat's message for rc is used
        // only when no handler left a reason.
        if (ctx.Cancelled) {
            *error = QStringLiteral("Cancelled.");
        } else {
            QString why = ctx.Problem;
            if (why.isEmpty())
                why = QString::fromUtf8(readstat_error_message(rc));
            *error = QStringLiteral("%1 cannot be read as a SAS dataset: %2").arg(name, why);
        }
        *this = TSasDataset();
        return false;
    }
    // Short trailing observations (a file cut inside its last row) are filled as missing.
    for (size_t c = 0; c < m_columns.size(); ++c) {
        TColumn& col = m_columns[c];
        // Every column is brought to m_rowCount entries, numbers as system missing and texts as
        // empty, so the accessors can index any row below the row count.
        if (m_variables[c].IsNumeric) {
            col.Numbers.resize(size_t(m_rowCount), 0.0);
            col.Missing.resize(size_t(m_rowCount), '.');
        } else {
            col.Ends.resize(size_t(m_rowCount), uint32_t(col.Chars.size()));
        }
        // Asks each vector to release the capacity left over from growing during the read.
        col.Numbers.shrink_to_fit();
        col.Missing.shrink_to_fit();
        col.Ends.shrink_to_fit();
        col.Chars.shrink_to_fit();
    }
    if (progress)
        progress(100);
    return true;
}

// Gives '\0' for text columns and for present numbers, '.' for system missing, and the upper-case
// letter of a tagged missing value. row and column must be in range; they are not checked here.
char TSasDataset::MissingTag(qint64 row, int column) const {
    const TColumn& col = m_columns[size_t(column)];
    return m_variables[size_t(column)].IsNumeric ? col.Missing[size_t(row)] : '\0';
}

// Missing cells read as 0.0, so callers tell them apart from a real zero through MissingTag.
double TSasDataset::Number(qint64 row, int column) const {
    const TColumn& col = m_columns[size_t(column)];
    if (!m_variables[size_t(column)].IsNumeric || col.Missing[size_t(row)])
        return 0.0;
    return col.Numbers[size_t(row)];
}

QByteArray TSasDataset::RawText(qint64 row, int column) const {
    const TColumn& col = m_columns[size_t(column)];
    if (m_variables[size_t(column)].IsNumeric)
        return {};
    // Row r spans Chars from Ends[r - 1] to Ends[r], and row 0 starts at 0. With Ends {3, 3, 8},
    // row 0 is bytes 0 to 3, row 1 is empty and row 2 is bytes 3 to 8.
    const uint32_t begin = row == 0 ? 0 : col.Ends[size_t(row - 1)];
    const uint32_t end = col.Ends[size_t(row)];
    return QByteArray(col.Chars.data() + begin, qsizetype(end - begin));
}

// Same span as RawText, decoded through DecodeCell.
QString TSasDataset::Text(qint64 row, int column) const {
    const TColumn& col = m_columns[size_t(column)];
    if (m_variables[size_t(column)].IsNumeric)
        return {};
    const uint32_t begin = row == 0 ? 0 : col.Ends[size_t(row - 1)];
    const uint32_t end = col.Ends[size_t(row)];
    return DecodeCell(col.Chars.data() + begin, qsizetype(end - begin));
}

// System missing shows as ".", a tagged missing value as its letter, and any other number through
// FormatNumber with the variable's format.
QString TSasDataset::DisplayText(qint64 row, int column) const {
    const TSasVariable& v = m_variables[size_t(column)];
    if (!v.IsNumeric)
        return Text(row, column);
    const char tag = MissingTag(row, column);
    if (tag == '.')
        return QStringLiteral(".");
    if (tag)
        return QString(QLatin1Char(tag));
    return FormatNumber(Number(row, column), v.Format);
}

// ----- table model -----

TSasTableModel::TSasTableModel(std::shared_ptr<const TSasDataset> dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(std::move(dataset)) {}

// The count is clamped to INT_MAX, so rows beyond int range cannot be reached through the model.
int TSasTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataset)
        return 0;
    return int(qMin<qint64>(m_dataset->RowCount(), std::numeric_limits<int>::max()));
}

int TSasTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataset)
        return 0;
    return m_dataset->VariableCount();
}

QVariant TSasTableModel::data(const QModelIndex& index, int role) const {
    // A valid index needs rows, and rowCount reports rows only when a dataset is set, so m_dataset
    // is non-null below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const int column = index.column();
    const bool numeric = m_dataset->Variable(column).IsNumeric;
    switch (role) {
    case Qt::DisplayRole:
        return m_dataset->DisplayText(row, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment(numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter));
    // Text columns return their decoded text, present numbers return the double, and any missing
    // number returns an invalid QVariant, so missing stays distinct from zero.
    case RawValueRole:
        if (!numeric)
            return m_dataset->Text(row, column);
        if (m_dataset->MissingTag(row, column))
            return {};
        return m_dataset->Number(row, column);
    default:
        return {};
    }
}

QVariant TSasTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers count from 1.
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < rowCount())
            return section + 1;
        return {};
    }
    if (!m_dataset || section < 0 || section >= m_dataset->VariableCount())
        return {};
    const TSasVariable& v = m_dataset->Variable(section);
    switch (role) {
    case Qt::DisplayRole:
        return v.Name;
    // The tooltip shows the name, then the label and the format when present, then the type and
    // storage width, one per line.
    case Qt::ToolTipRole: {
        QStringList lines{v.Name};
        if (!v.Label.isEmpty())
            lines << QStringLiteral("Label: ") + v.Label;
        if (!v.Format.isEmpty())
            lines << QStringLiteral("Format: ") + v.Format;
        lines << (v.IsNumeric ? QStringLiteral("Numeric") : QStringLiteral("Character")) +
                     QStringLiteral(", length %1").arg(v.StorageWidth);
        return lines.join(QLatin1Char('\n'));
    }
    default:
        return {};
    }
}
