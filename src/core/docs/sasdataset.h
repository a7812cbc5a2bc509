#pragma once
// SAS datasets (.xpt transport files, version 5 and 8, and .sas7bdat) read through ReadStat, and a
// table model over them.
//
// The whole dataset is read into memory once, column by column: a numeric column is one
// std::vector<double> plus one byte per cell for missing values; a character column is one byte
// buffer with an end offset per cell. A dataset of a million rows and 40 numeric columns takes
// about 360 MB; character cells cost their length plus four bytes. Reading can be stopped from
// another thread and reports its progress, so a viewer can read in the background.

#include <QAbstractTableModel>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TSasVariable {
    QString Name;
    QString Label;
    QString Format; // as stored, e.g. "DATE9", "8.2", "$CHAR20"
    bool IsNumeric = true;
    int StorageWidth = 0;
};

class TSasDataset final {
public:
    enum class TFileKind { Unknown, Xport, Sas7bdat };

    // By extension (".xpt", ".sas7bdat", any case), else by the file's first bytes.
    static TFileKind KindOf(const QString& path);

    // Reads the file, replacing what was held. False with a message for the user in *error.
    // `stop`, when given and set, ends the reading early (false, error "Cancelled.").
    // `progress` receives 0..100.
    bool Read(const QString& path, QString* error, const std::atomic<bool>* stop = nullptr,
              const std::function<void(int)>& progress = {});

    QString TableName() const { return m_tableName; }
    QString Label() const { return m_label; }
    int VariableCount() const { return int(m_variables.size()); }
    qint64 RowCount() const { return m_rowCount; }
    const TSasVariable& Variable(int column) const { return m_variables[size_t(column)]; }

    // '\0' when the cell holds a value; '.' for the ordinary missing value; 'A'..'Z' or '_' for
    // SAS special missing values. Character cells are never missing (an empty text is a value).
    char MissingTag(qint64 row, int column) const;
    double Number(qint64 row, int column) const;      // 0 for missing and character cells
    QByteArray RawText(qint64 row, int column) const; // bytes as stored, trailing blanks removed
    QString Text(qint64 row, int column) const;       // UTF-8, or Latin-1 when not valid UTF-8

    // The cell as SAS would list it: numbers by their format where it is a date, time or fixed
    // decimal format, integers without decimals, other numbers with the shortest exact digits;
    // missing values as "." (special missing values as their letter).
    QString DisplayText(qint64 row, int column) const;

    // Formats one number for a variable format; exposed for the table model and tests.
    static QString FormatNumber(double value, const QString& format);

private:
    struct TColumn {
        std::vector<double> Numbers;
        std::vector<char> Missing;
        std::string Chars;
        std::vector<uint32_t> Ends;
    };
    friend struct TSasReadContext;

    QString m_tableName;
    QString m_label;
    std::vector<TSasVariable> m_variables;
    std::vector<TColumn> m_columns;
    qint64 m_rowCount = 0;
};

// Rows and columns of a dataset. Horizontal headers show the variable name, their tooltip the
// label, format and type; vertical headers the 1-based observation number.
class TSasTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Raw cell value: double for numbers, QString for characters, an invalid QVariant for missing.
    static constexpr int RawValueRole = Qt::UserRole + 1;

    explicit TSasTableModel(std::shared_ptr<const TSasDataset> dataset, QObject* parent = nullptr);

    const TSasDataset* Dataset() const { return m_dataset.get(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const TSasDataset> m_dataset;
};
