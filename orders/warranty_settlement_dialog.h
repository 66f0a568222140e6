#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Settling one warranty claim: the claimed amounts beside the amounts the warranty giver
// accepted. The accepted total follows its parts; a typed total leaves the labour as the rest.
class TfrmAddWarr : public QDialog {
    Q_OBJECT
public:
    // The amounts are in the currency of that code (the national currency of the settling day).
    TfrmAddWarr(double claimedParts, double claimedLabour, int currency, QWidget* parent = nullptr);

    double acceptedParts() const { return parts_; }
    double acceptedLabour() const { return labour_; }

public Q_SLOTS:
    // Leaving the accepted parts or labour: the total is their sum.
    void partsOrLabourLeft();
    // Leaving the accepted total: the labour is the total less the parts.
    void totalLeft();
    void record();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The linking rule of the field typed in last, when the user did not leave it yet.
    void applyPendingLink();
    bool readAmounts();

    enum class Pending { None, PartsOrLabour, Total };

    double claimedTotal_;
    int currency_;
    double parts_ = 0;
    double labour_ = 0;
    Pending pending_ = Pending::None;

    QLineEdit* sPart_;
    QLineEdit* sTrud_;
    QLineEdit* sAll_;
    QLineEdit* oPart_;
    QLineEdit* oTrud_;
    QLineEdit* oAll_;
    QPushButton* btnRec_;
    QPushButton* btnCancel_;
};
