#pragma once

#include "secondhand/consignment_list.h"

#include <QDialog>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QToolBar;
class TfrmFind;
class TfrmSale2nd;

namespace shell {
class Session;
}
namespace store {
class Database;
}
namespace ui {
class PeriodPickers;
}

// The register of second-hand articles on consignment: the views of what is in stock, taken
// in, sold and paid, the search, and every operation on the focused article.
class TfrmSndHand : public QDialog {
    Q_OBJECT
public:
    TfrmSndHand(store::Database& db, shell::Session& session, QWidget* parent = nullptr);

    QTableView* grid() const { return grid_; }
    QString caption() const;
    std::optional<qint64> currentArticleId() const;
    bool selectArticle(qint64 id);
    TfrmSale2nd* saleWindow() const { return sale_; }
    TfrmFind* findDialog() const { return find_; }
    // Rows shown (all of them read).
    int rowCount() const;

public Q_SLOTS:
    void refresh();              // btnRefresh
    void takeIn();               // mnGet
    void sell();                 // mnSale
    void changePrices();         // mnPrices
    void cancelSale();           // mnAnul
    void pay();                  // mnPay
    void giveBack();             // mnBack
    void printContract();        // mnPrint
    void printSaleContract();    // mnPrnSale
    void toggleFind(bool shown); // mnFind
    void printList();            // TBItem1
    void exportList();           // TBItem2
    void runQuery();             // bExec
    void runSearch(const secondhand::Search& search);
    // Closing waits for an open sale, which takes its articles from this list.
    void reject() override;

private:
    void buildFilter();
    void buildToolbars();
    void buildDetails();
    void buildQueryPanel();
    secondhand::View view() const;
    void viewChanged();
    void showRows(QSqlQuery&& rows, const QString& caption);
    void updateOperations();
    void showDetails(const std::optional<secondhand::Article>& article);
    std::optional<secondhand::Article> focusedArticle();
    void afterChange(std::optional<qint64> focus);
    void articleActivated();
    void saleClosed();
    void findClosed();
    void setEditable(bool editable);
    void correctText(QLineEdit* field);

    store::Database& db_;
    shell::Session& session_;
    QString serviceName_;
    std::optional<secondhand::Search> search_; // the list shows a search, not a view
    QString caption_;

    QFrame* pFilter_;
    QComboBox* cmbFilter_;
    QDateEdit* fromDate_;
    QDateEdit* toDate_;
    ui::PeriodPickers* pickers_;
    QPushButton* btnRefresh_;
    QToolBar* pButtons_;
    QToolBar* tools_;
    QAction* mnGet_;
    QAction* mnSale_;
    QAction* mnOp_;
    QAction* mnPrices_;
    QAction* mnAnul_;
    QAction* mnPay_;
    QAction* mnBack_;
    QAction* mnPrint_;
    QAction* mnPrnSale_;
    QAction* mnFind_;
    QAction* mnExit_;
    QAction* tbItem1_;
    QAction* tbItem2_;
    QAction* chkCustomize_;
    QAction* mnEditPr_;
    QLabel* lbCaption_;
    QSqlQueryModel* model_;
    QTableView* grid_;
    QFrame* pDetails_;
    QList<QLineEdit*> details_;
    QFrame* pQuery_;
    QLineEdit* qStr_;
    QPushButton* bExec_;
    QLabel* pMess_;
    TfrmSale2nd* sale_ = nullptr; // children of the register, made when first needed
    TfrmFind* find_ = nullptr;
};
