#pragma once

#include "sales/goods_receipt.h"
#include "store/currency.h"

#include <QDialog>
#include <QString>
#include <optional>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QToolBar;

namespace shell {
class Session;
}
namespace store {
class Database;
}
namespace ui {
class BarcodeReader;
struct PrintHeader;
} // namespace ui
namespace warehouse {
class PartsList;
}

// The sale of parts from stock to one client firm on a goods receipt. The lines wait in the
// database under this workstation's key and hold their units from the moment they are added,
// so the window can be left by a crash and found again at the next start.
class TfrmPackSale : public QDialog {
    Q_OBJECT
public:
    struct Client {
        qint64 id = 0;
        QString name;
        double discount = 0; // the client's parts discount, percent
    };

    TfrmPackSale(store::Database& db, shell::Session& session, const Client& client,
                 QWidget* parent = nullptr);

    const Client& client() const { return client_; }
    warehouse::PartsList* partsList() const { return list_; }
    QTableView* linesGrid() const { return gridSale_; }
    int lineCount() const;
    bool nomenclatureShown() const;
    bool salePanelShown() const;
    // What the receipt prints above and below its lines, with the number the next receipt
    // gets.
    ui::PrintHeader printHeader() const;
    // "Общо: 12,50 лв.; 3,00 EUR", as shown under the lines.
    QString totalsText() const;

public Q_SLOTS:
    void showNomenclature();
    void hideNomenclature();
    void toggleSearch();
    // The sale panel for the part focused in the list.
    void sellFocusedPart();
    void addLine();
    void cancelSale();
    void deleteLine();
    void recordReceipt();
    void printReceipt();
    void handleBarcode(const QString& code);
    void releaseOtherStations();

protected:
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ui::PrintHeader printHeader(qint64 number) const;
    void buildTop();
    void buildLines();
    void buildNomenclature();
    void buildSalePanel();
    void openSalePanel(qint64 partId);
    void closeSalePanel();
    void reloadParts();
    void showLines();
    void updateEnabled();
    void placeNomenclature();
    void amountsChanged();
    void currencyChanged();
    void goodsDiscountChanged();
    void showStockAt(int stock);
    bool needsRates() const;
    std::optional<qint64> focusedLineId() const;

    store::Database& db_;
    shell::Session& session_;
    Client client_;
    QString station_;
    bool threeCurrencies_ = false;
    QList<sales::PendingLine> lines_;
    std::optional<qint64> printedNumber_; // the number on the receipt printed while recording

    // The part being sold in the sale panel, and the rates held while the panel is open.
    std::optional<qint64> salePart_;
    double salePrice_ = 0;
    int partCurrency_ = store::kLeva;
    std::optional<store::Rates> rates_;
    int oldVal_ = store::kLeva;
    bool filling_ = false;

    QToolBar* toolbar_;
    QAction* tbNom_;
    QAction* mnSearch_;
    QAction* mnPrint_;
    QAction* mnRelease_;
    QAction* f2_;
    QLabel* lbClient_;
    QLabel* idClient_;
    QLineEdit* eProc_;
    QWidget* topArea_;
    QGroupBox* linesArea_;
    QStandardItemModel* linesModel_;
    QTableView* gridSale_;
    QLabel* lbTotal_;
    QPushButton* btnDel_;
    QPushButton* btnRec_;
    QPushButton* btnClose_;
    QFrame* pNom_;
    warehouse::PartsList* list_;
    QPushButton* btnAdd_;
    QPushButton* btnHide_;
    QFrame* pSale_;
    QLabel* lbPart_;
    QLabel* lbStock_;
    QDoubleSpinBox* ePrice_;
    QSpinBox* eAmnt_;
    QComboBox* eVal_;
    QLabel* lbSN_;
    QComboBox* listSN_;
    QDoubleSpinBox* eProc1_;
    QLineEdit* tmpPrice_;
    QPushButton* corelButton1_;
    QPushButton* btnCancel_;
    ui::BarcodeReader* reader_;
};
