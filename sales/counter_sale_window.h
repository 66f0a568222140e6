#pragma once

#include "store/currency.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/warehouse_settings.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace shell {
class Session;
}
namespace store {
class Database;
}
namespace ui {
class BarcodeReader;
}
namespace warehouse {
class PartsList;
}

// The counter sale: units of one part from stock, paid in cash. One window serves one sale and
// closes after it; it stays open beside the main window, which waits for it.
class TsrSale : public QDialog {
    Q_OBJECT
public:
    TsrSale(store::Database& db, shell::Session& session,
            const warehouse::WarehouseSettings& settings, QWidget* parent = nullptr);
    ~TsrSale() override;

    warehouse::PartsList* partsList() const { return list_; }
    bool isSelling() const;
    // An unfinished sale is given up after this long without a key pressed in it.
    void setAutoCancelSeconds(int seconds);
    int secondsLeft() const { return secondsLeft_; }

public Q_SLOTS:
    void openSalePanel();
    void cancelSale();
    void recordSale();
    void handleBarcode(const QString& code);

protected:
    // The main window's commands may run again as soon as the window closes.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildSalePanel();
    void enterPressed();
    void currencyChanged();
    void updateTotal();
    void restartCountdown();
    void tick();
    void setBrowsing(bool browsing);
    std::optional<store::Rates> ratesOfToday();
    // The listed price of the part in the currency shown.
    double listedPrice() const;
    void resetField(QWidget* field);
    bool checksPass();
    void stockGone();

    store::Database& db_;
    shell::Session& session_;
    bool threeCurrencies_;
    warehouse::PartsList* list_;
    ui::BarcodeReader* reader_;
    QPushButton* btnSale_;
    QPushButton* btnDefault_;
    QFrame* pSale_;
    QLabel* saleTitle_;
    QLabel* stockLine_;
    QDoubleSpinBox* ePrice_;
    QSpinBox* eAmnt_;
    QComboBox* eVal_;
    QLabel* lbSN_;
    QComboBox* listSN_;
    QLineEdit* tmpPrice_;
    QLabel* autoCancel_;
    QPushButton* btnRec_;
    QPushButton* btnCancel_;
    QTimer* countdown_;
    int autoCancelSeconds_ = 120;
    int secondsLeft_ = 0;
    std::optional<warehouse::Part> part_;
    std::optional<store::Rates> rates_;
};
