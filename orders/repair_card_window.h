#pragma once

#include "orders/order_documents.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTextDocument;
class QTextEdit;

namespace store {
class Database;
}

// The repair card of a ready order, shown for the user to look at and print: the template of
// the print mode filled from the order, with or without prices.
class TfrmPrnCard : public QDialog {
    Q_OBJECT
public:
    TfrmPrnCard(store::Database& db, qint64 idPor, QWidget* parent = nullptr);

    orders::PrintMode mode() const { return mode_; }
    bool withPrices() const;
    // The filled document of the mode; empty when its template is missing.
    QString printedText() const;
    const QTextDocument& document() const;
    bool writePdf(const QString& path) const;

public Q_SLOTS:
    // Loads the template afresh and fills it (the prices box changes what is filled).
    void reload();
    // Fills what is still a placeholder.
    void fill();
    void print();

private:
    store::Database& db_;
    const qint64 idPor_;
    const orders::PrintMode mode_;
    QPlainTextEdit* memo1_;
    QTextEdit* richEdit1_;
    QCheckBox* check1_;
    QPushButton* initVariables_;
    QPushButton* bitBtn1_;
    QPushButton* btnCancel_;
};
