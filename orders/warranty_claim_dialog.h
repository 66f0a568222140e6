#pragma once

#include "orders/warranty_settlements.h"

#include <QDateTime>
#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Database;
}

// Putting a repaired outside-warranty order up for settlement: the warranty giver and the parts
// and labour the workshop claims from it, proposed from the order and open to correction.
// Recording writes the claim; the dialog closes only when it has been written.
class TfrmNewWarr : public QDialog {
    Q_OBJECT
public:
    TfrmNewWarr(store::Database& db, qint64 idPor, const QList<orders::WarrantyGiver>& givers,
                const orders::ClaimProposal& proposal, QWidget* parent = nullptr);

    // The moment the claim is dated; tests fix it, the program leaves it to the clock.
    void setNow(const QDateTime& now) { fixedNow_ = now; }
    std::optional<qint64> claimId() const { return claimId_; }

public Q_SLOTS:
    void record();

private:
    void updateTotal();

    store::Database& db_;
    qint64 idPor_;
    int currency_; // the national currency of today, in which the claim is put up
    std::optional<QDateTime> fixedNow_;
    std::optional<qint64> claimId_;

    QComboBox* cmbGarant_;
    QLineEdit* eParts_;
    QLineEdit* eTrud_;
    QLabel* lbTotal_;
    QPushButton* btnRec_;
    QPushButton* btnCancel_;
};
