#pragma once
// The two small windows of the study view build: the wait window shown while it is built and the
// list of study tagging files that could not be read.

#include <QDialog>
#include <QStringList>

// "Please wait..." while the study view is built: fixed size, on top, centred, not modal.
class TFrmWait final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmWait(QWidget* parent = nullptr);
};

// "Parsing STF Error": the files in a read-only box, with an OK button.
class TFrmSTFFileNameList final : public QDialog {
    Q_OBJECT
public:
    TFrmSTFFileNameList(const QStringList& files, QWidget* parent = nullptr);
};
