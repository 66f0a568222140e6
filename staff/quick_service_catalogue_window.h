#pragma once

#include "staff/quick_services.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace store {
class Database;
}

// The catalogue of quick services. Opened from the main menu it only maintains the catalogue;
// opened from the recording window it also shows the technician panel (pBottom), from which the
// selected services are handed over for the chosen technician. A service is entered in a
// floating panel (pAdd); while it is open the rest of the window waits and the window cannot
// be closed.
class TfrmShortServ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShortServ(store::Database& db, QWidget* parent = nullptr);

    // Shows the technician panel with these technicians, the preset one chosen (the first when
    // it is not among them).
    void offerTechnicians(const QStringList& names, const QString& preset = {});
    bool picking() const { return picking_; }
    bool editing() const { return editedId_.has_value(); }

    // What cbOk handed over: the selected services in the order they were selected, and the
    // technician's name.
    const QList<staff::QuickService>& chosenServices() const { return chosen_; }
    QString chosenTechnician() const { return chosenTechnician_; }

    int serviceCount() const;

public Q_SLOTS:
    void newService();
    void editService();
    void deleteServices();
    void recordService();
    void cancelService();
    void takeServices();
    // Escape and the close box wait until the open row is saved or cancelled.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload(std::optional<qint64> focusId = std::nullopt);
    void openPanel(const staff::QuickService& service);
    void hidePanel();
    void setBrowsing(bool browsing);
    QList<qint64> selectedIds() const;
    staff::QuickService serviceInRow(int row) const;

    store::Database& db_;
    int currency_; // the national currency, read when the window opens
    bool picking_ = false;
    // The service in pAdd: 0 for a new one.
    std::optional<qint64> editedId_;
    QList<staff::QuickService> chosen_;
    QString chosenTechnician_;

    QFrame* pTop_;
    QSqlQueryModel* model_;
    QTableView* grid_;
    QFrame* pAdd_;
    QLabel* panelTitle_;
    QLineEdit* eShort_;
    QLineEdit* ePr1_;
    QLineEdit* ePr2_;
    QPushButton* btnRec_;
    QPushButton* btnNo_;
    QFrame* pBottom_;
    QComboBox* cbClerks_;
    QPushButton* cbOk_;
    QPushButton* cbNo_;
};
