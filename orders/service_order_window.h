#pragma once

#include "orders/order_documents.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;
class TLX300;

namespace store {
class Database;
}

// The service order of one order: created for one print, never shown. Creating it loads the
// template of the print mode and fills it; print() sends it to the dot-matrix window or opens
// the print preview.
class TfrmRTF : public QDialog {
    Q_OBJECT
public:
    TfrmRTF(store::Database& db, qint64 idPor, QWidget* parent = nullptr);

    // "Replace" after a successful fill, "Error" after a failure.
    QString state() const;
    orders::PrintMode mode() const { return mode_; }
    QString templatePath() const;
    // The filled document (the plain text of a text template).
    QTextDocument* document() const;
    QString printedText() const;
    bool writePdf(const QString& path) const;

public Q_SLOTS:
    void print();

private:
    void load();
    void replace();

    store::Database& db_;
    const qint64 idPor_;
    const orders::PrintMode mode_;
    QTextEdit* richEdit_;
    QLineEdit* rtfFile_;
    QPushButton* btnReplace_;
    QPushButton* btnPrint_;
};
