#pragma once

#include "invoicing/client_field_controls.h"
#include "vehicles/inspections.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace store {
class Database;
}
namespace shell {
class Session;
}

namespace vehicles {
class VehiclePickChain;
struct Car;
} // namespace vehicles

// Records an annual technical inspection: the owner, the car, the day, the technician and the
// fee. A recorded inspection closes the dialog.
class TfrmAddGTP : public QDialog {
    Q_OBJECT
public:
    TfrmAddGTP(store::Database& db, const shell::Session& session, QWidget* parent = nullptr);
    ~TfrmAddGTP() override;

    // Shows the orders of a registration number from the car picker's check command.
    void setOrdersOfCar(std::function<void(const QString& regNo)> show) {
        ordersOfCar_ = std::move(show);
    }
    bool recorded() const { return recorded_; }

    void setVisible(bool visible) override;

public Q_SLOTS:
    void record();
    void chooseClient();
    void chooseCar();
    void toggleStatement();

private:
    void buildForm();
    void prepareForShowing();
    void fillTechnicians();
    void regNoLeft();
    void clientNameLeft();
    void fillFromKnownCar(const vehicles::KnownCar& car);
    void fillFromRegisteredCar(const vehicles::Car& car);
    std::optional<double> readFee();
    // The workshop's usual fee as the settings hold it now, and the currency of the books.
    void proposeFee();
    void showFeeCurrency();
    void followBooksCurrency(int booksCurrency);
    vehicles::Inspection formInspection() const;
    void showTrimmed(const vehicles::Inspection& inspection);
    QWidget* fieldFor(vehicles::InspectionField field) const;
    invoicing::ClientFields clientFields() const;

    store::Database& db_;
    const shell::Session& session_;
    int currency_; // the currency the fee is typed in: the books' when the fee was proposed
    const QDate today_;
    std::function<void(const QString&)> ordersOfCar_;
    bool prepared_ = false;
    bool recorded_ = false;

    QLineEdit* eClientName_;
    QLineEdit* eClientAdres_;
    QLineEdit* eClientPhone_;
    QComboBox* eMarka_;
    QComboBox* eModels_;
    QComboBox* eModification_;
    QComboBox* ePeriod_;
    QComboBox* eEngine_;
    QLineEdit* eYear_;
    QLineEdit* eRegNo_;
    QLineEdit* eCouppe_;
    QDateEdit* backDate_;
    QPlainTextEdit* eDefect_;
    QComboBox* cmbClerks_;
    QLineEdit* eTaksa_;
    QLabel* lTaksa_;
    QPushButton* btnRec_;
    QPushButton* btnCancel_;
    QPlainTextEdit* mSQL_;
    vehicles::VehiclePickChain* chain_;
};
