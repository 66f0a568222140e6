/*
 * Runs the consignment register window: a toolbar of operations, a view selector with a period,
 * the article list, a panel of detail fields and a hidden query panel. The list is filled either
 * from a view (refresh) or from the last search (runQuery), and search_ records which. afterChange
 * repeats whichever is active after each operation and reselects the article concerned. Each
 * change of the current row reloads that article from the database in updateOperations, which
 * switches the commands its state allows and fills the details. The sale and search windows are
 * created once and are modeless. While they are open they disable the filter and intake, and their
 * finished signals give them back.
 */
#include "secondhand/consignment_window.h"

#include "secondhand/consignment.h"
#include "secondhand/contract_window.h"
#include "secondhand/intake_dialog.h"
#include "secondhand/payout_dialog.h"
#include "secondhand/prices_dialog.h"
#include "secondhand/sale_window.h"
#include "secondhand/search_dialog.h"
#include "shell/help_window.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "store/database.h"
#include "store/sql_values.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/period_pickers.h"
#include "ui/row_list.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace secondhand;

namespace {

// The list as the grid shows it: flags as flags, dates as dates, amounts as numbers.
class ArticlesModel : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;

    // Only the display and edit values are converted by column, so the grid gets real flags, dates
    // and numbers. An invalid date or a NULL amount or number shows as an empty cell, and other
    // roles pass through unchanged.
    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant raw = QSqlQueryModel::data(index, role);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return raw;
        switch (index.column()) {
        case ColPaid:
        case ColSold:
            return store::boolFromDb(raw);
        case ColDateGet:
        case ColDatePay:
        case ColDateSale: {
            const QDate date = store::dateFromDb(raw);
            return date.isValid() ? QVariant(date) : QVariant();
        }
        case ColConsignorPrice:
        case ColSalePrice:
            return raw.isNull() ? QVariant() : QVariant(raw.toDouble());
        case ColId:
        case ColContract:
        case ColSaleContract:
            return raw.isNull() ? QVariant() : QVariant(raw.toLongLong());
        default:
            return raw;
        }
    }
};

// A detail field's correctable text, when it has one.
const char* const kTextProperty = "articleText";

// The parent QObject owns the action, either the window or the operations menu.
QAction* action(QObject* parent, const char* name, const QString& text) {
    auto* a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// givenBack is tested first because a given-back article is also marked sold.
QString kindText(const Article& article) {
    if (article.givenBack())
        return QStringLiteral("върнат на собственика");
    return article.sold ? QStringLiteral("продаден") : QStringLiteral("непродаден");
}

} // namespace

// A database error while reading the own data only shows a message, and the captions then start
// with an empty service name.
TfrmSndHand::TfrmSndHand(store::Database& db, shell::Session& session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session) {
    setObjectName(QStringLiteral("TfrmSndHand"));
    setWindowTitle(QStringLiteral("Стоки втора употреба на консигнация"));
    try {
        serviceName_ = shell::loadOwnData(db_).serviceName;
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }

    // Everything is built before the first refresh below, because showRows reaches
    // updateOperations, which uses the actions, the detail fields and the grid.
    buildToolbars();
    buildFilter();
    lbCaption_ = new QLabel(this);
    lbCaption_->setObjectName(QStringLiteral("lbCaption"));
    lbCaption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = lbCaption_->font();
    bold.setBold(true);
    lbCaption_->setFont(bold);
    model_ = new ArticlesModel(this);
    grid_ = ui::rowList(this, "grid", model_);
    grid_->setAlternatingRowColors(true);
    connect(grid_, &QTableView::doubleClicked, this, &TfrmSndHand::articleActivated);
    // Every move of the current row reloads the article and updates the commands and the details.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSndHand::updateOperations);
    buildDetails();
    buildQueryPanel();
    // This hint is shown only while a sale is open; sell shows it and saleClosed hides it.
    pMess_ = new QLabel(QStringLiteral("Продажба: двоен щрак върху уред от списъка го добавя към "
                                       "продажбата. Списъкът не може да бъде затворен, докато "
                                       "продажбата е отворена."),
                        this);
    pMess_->setObjectName(QStringLiteral("pMess"));
    pMess_->setWordWrap(true);
    pMess_->setStyleSheet(QStringLiteral("background: #fff4c2; padding: 4px;"));
    pMess_->hide();

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(pFilter_);
    filterRow->addStretch();
    filterRow->addWidget(tools_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pButtons_);
    layout->addLayout(filterRow);
    layout->addWidget(pQuery_);
    layout->addWidget(pMess_);
    layout->addWidget(lbCaption_);
    layout->addWidget(grid_, 1);
    layout->addWidget(pDetails_);
    shell::addHelpAction(this, "actHelp", QStringLiteral("СтокиВтораРъка"));
    resize(1000, 640);

    // As the window opens: the unsold articles, the period of this month up to today.
    mnEditPr_->setVisible(session_.userId() == 1);
    // The details start read-only, matching the unchecked correction toggle.
    setEditable(false);
    const QDate today = QDate::currentDate();
    pickers_->setToday(today);
    // The period runs from the first of the current month; on the 17th it is the 1st to the 17th.
    pickers_->setPeriod({QDate(today.year(), today.month(), 1), today});
    // The box already stands on its first item after filling, so setting index 0 emits nothing.
    // viewChanged is therefore called directly to set the date pickers for the view.
    cmbFilter_->setCurrentIndex(int(View::InStock));
    viewChanged();
    refresh();
    // With nothing in stock the focus goes to the view selector.
    if (model_->rowCount() == 0)
        cmbFilter_->setFocus();
}

// The operations menu owns its four actions and the window owns the rest. updateOperations enables
// them by the focused article, while intake and search are switched by the sale and search
// windows.
void TfrmSndHand::buildToolbars() {
    pButtons_ = new QToolBar(this);
    pButtons_->setObjectName(QStringLiteral("pButtons"));
    pButtons_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mnGet_ = action(this, "mnGet", QStringLiteral("Приемане"));
    mnGet_->setToolTip(QStringLiteral("Приемане на уреди на консигнация"));
    mnSale_ = action(this, "mnSale", QStringLiteral("Продажба"));
    auto* opMenu = new QMenu(QStringLiteral("Операции"), this);
    opMenu->setObjectName(QStringLiteral("opMenu"));
    mnOp_ = opMenu->menuAction();
    mnOp_->setObjectName(QStringLiteral("mnOp"));
    mnPrices_ = action(opMenu, "mnPrices", QStringLiteral("Промяна на цените"));
    mnAnul_ = action(opMenu, "mnAnul", QStringLiteral("Анулиране на продажбата"));
    mnPay_ = action(opMenu, "mnPay", QStringLiteral("Изплащане на собственика"));
    mnBack_ = action(opMenu, "mnBack", QStringLiteral("Връщане на собственика"));
    opMenu->addActions({mnPrices_, mnAnul_, mnPay_, mnBack_});
    mnPrint_ = action(this, "mnPrint", QStringLiteral("Договор за консигнация"));
    mnPrnSale_ = action(this, "mnPrnSale", QStringLiteral("Договор за продажба"));
    mnFind_ = action(this, "mnFind", QStringLiteral("Търсене"));
    mnFind_->setCheckable(true);
    pButtons_->addAction(mnGet_);
    pButtons_->addAction(mnSale_);
    pButtons_->addAction(mnOp_);
    // InstantPopup opens the menu on a plain click instead of needing the button's arrow.
    if (auto* button = qobject_cast<QToolButton*>(pButtons_->widgetForAction(mnOp_)))
        button->setPopupMode(QToolButton::InstantPopup);
    pButtons_->addSeparator();
    pButtons_->addAction(mnPrint_);
    pButtons_->addAction(mnPrnSale_);
    pButtons_->addSeparator();
    pButtons_->addAction(mnFind_);
    connect(mnGet_, &QAction::triggered, this, &TfrmSndHand::takeIn);
    connect(mnSale_, &QAction::triggered, this, &TfrmSndHand::sell);
    connect(mnPrices_, &QAction::triggered, this, &TfrmSndHand::changePrices);
    connect(mnAnul_, &QAction::triggered, this, &TfrmSndHand::cancelSale);
    connect(mnPay_, &QAction::triggered, this, &TfrmSndHand::pay);
    connect(mnBack_, &QAction::triggered, this, &TfrmSndHand::giveBack);
    connect(mnPrint_, &QAction::triggered, this, &TfrmSndHand::printContract);
    connect(mnPrnSale_, &QAction::triggered, this, &TfrmSndHand::printSaleContract);
    connect(mnFind_, &QAction::toggled, this, &TfrmSndHand::toggleFind);

    tools_ = new QToolBar(this);
    tools_->setObjectName(QStringLiteral("tools"));
    tools_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbItem1_ = action(this, "TBItem1", QStringLiteral("Печат"));
    tbItem2_ = action(this, "TBItem2", QStringLiteral("Експорт"));
    auto* columns = new QMenu(QStringLiteral("Колони"), this);
    columns->setObjectName(QStringLiteral("columnsMenu"));
    chkCustomize_ = columns->menuAction();
    chkCustomize_->setObjectName(QStringLiteral("chkCustomize"));
    chkCustomize_->setToolTip(QStringLiteral("Кои колони да се виждат"));
    const QStringList headers = listHeaders();
    // The menu starts at ColContract, so the id column, which showRows always hides, gets no
    // entry.
    for (int column = ColContract; column < ColCount; ++column) {
        QAction* shown = columns->addAction(headers[column]);
        shown->setCheckable(true);
        shown->setChecked(true);
        // Each entry hides or shows the grid column of its own ListColumn index.
        connect(shown, &QAction::toggled, this,
                [this, column](bool on) { grid_->setColumnHidden(column, !on); });
    }
    mnEditPr_ = action(this, "mnEditPr", QStringLiteral("Корекция"));
    mnEditPr_->setCheckable(true);
    mnEditPr_->setToolTip(QStringLiteral("Корекция на текстовете на избрания уред"));
    mnExit_ = action(this, "mnExit", QStringLiteral("Изход"));
    tools_->addAction(tbItem1_);
    tools_->addAction(tbItem2_);
    tools_->addAction(chkCustomize_);
    if (auto* button = qobject_cast<QToolButton*>(tools_->widgetForAction(chkCustomize_)))
        button->setPopupMode(QToolButton::InstantPopup);
    tools_->addAction(mnEditPr_);
    tools_->addAction(mnExit_);
    // Every command stays in sight: never folded behind the toolbar's extension button.
    for (QToolBar* bar : {pButtons_, tools_})
        bar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(tbItem1_, &QAction::triggered, this, &TfrmSndHand::printList);
    connect(tbItem2_, &QAction::triggered, this, &TfrmSndHand::exportList);
    connect(mnEditPr_, &QAction::toggled, this, &TfrmSndHand::setEditable);
    // Exit goes through reject, so it is refused while a sale is open.
    connect(mnExit_, &QAction::triggered, this, &TfrmSndHand::reject);
}

void TfrmSndHand::buildFilter() {
    pFilter_ = new QFrame(this);
    pFilter_->setObjectName(QStringLiteral("pFilter"));
    cmbFilter_ = new QComboBox(pFilter_);
    cmbFilter_->setObjectName(QStringLiteral("cmbFilter"));
    // Items are added in View order, so view() turns the index straight into a View.
    for (int i = 0; i < kViewCount; ++i)
        cmbFilter_->addItem(viewText(View(i)));
    fromDate_ = ui::namedDateEdit(pFilter_, "FromDate");
    toDate_ = ui::namedDateEdit(pFilter_, "ToDate");
    // A to-date before the from-date becomes the from-date; a from-date after the to-date
    // becomes the to-date.
    pickers_ = new ui::PeriodPickers(
        fromDate_, toDate_, {ui::PeriodPickers::Yield::Start, ui::PeriodPickers::Yield::End}, this);
    btnRefresh_ = ui::namedPlainButton(pFilter_, "btnRefresh", QStringLiteral("Обнови"));
    // This is connected after the items are added, so filling the box cannot call viewChanged
    // before btnRefresh_ exists.
    connect(cmbFilter_, &QComboBox::currentIndexChanged, this, &TfrmSndHand::viewChanged);
    // A new period only enables the refresh button; the list is reloaded when it is pressed.
    connect(pickers_, &ui::PeriodPickers::changed, this, [this] { btnRefresh_->setEnabled(true); });
    connect(btnRefresh_, &QPushButton::clicked, this, &TfrmSndHand::refresh);
    auto* row = new QHBoxLayout(pFilter_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Изглед:"), pFilter_));
    row->addWidget(cmbFilter_);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("от"), pFilter_));
    row->addWidget(fromDate_);
    row->addWidget(new QLabel(QStringLiteral("до"), pFilter_));
    row->addWidget(toDate_);
    row->addWidget(btnRefresh_);
}

// Each edit carries its ArticleText value as a property, where -1 marks the buyer's name, which is
// never corrected here. showDetails fills the edits by position, so its list must follow the order
// of these fields.
void TfrmSndHand::buildDetails() {
    pDetails_ = new QFrame(this);
    pDetails_->setObjectName(QStringLiteral("pDetails"));
    pDetails_->setFrameShape(QFrame::StyledPanel);
    struct Field {
        const char* name;
        const char* label;
        int text; // ArticleText, or -1 when it is never corrected here
    };
    const Field fields[] = {
        {"dbArt", "Уред:", int(ArticleText::Article)},
        {"dbDlvNames", "Собственик:", int(ArticleText::ConsignorName)},
        {"dbArtNote", "Описание:", int(ArticleText::Note)},
        {"dbDlvAdres", "Адрес:", int(ArticleText::ConsignorAddress)},
        {"dbClientNames", "Купувач:", -1},
        {"dbDlvLK", "Лична карта №:", int(ArticleText::IdCard)},
        {"dbClientAdres", "Адрес на купувача:", int(ArticleText::BuyerAddress)},
        {"dbDlvEGN", "ЕГН:", int(ArticleText::PersonalNo)},
        {"dbClientInfo", "Данни за купувача:", int(ArticleText::BuyerInfo)},
        {"dbSaleInfo", "Бележка към продажбата:", int(ArticleText::SaleInfo)},
    };
    auto* grid = new QGridLayout(pDetails_);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    int at = 0;
    for (const Field& f : fields) {
        QLineEdit* edit = ui::namedEdit(pDetails_, f.name);
        edit->setProperty(kTextProperty, f.text);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { correctText(edit); });
        details_ << edit;
        // Two columns: the article and its buyer at the left, the owner at the right.
        const int row = at / 2;
        // Example: the fifth field (at 4) goes to row 2 with its label in grid column 0 and its
        // edit in column 1, and the sixth (at 5) goes to row 2, columns 2 and 3.
        const int column = (at % 2) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), pDetails_), row, column);
        grid->addWidget(edit, row, column + 1);
        ++at;
    }
    // Only the two edit columns stretch, so the labels keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

// The panel is hidden until Ctrl+Shift+Q is pressed. While it is shown, a search only fills qStr_
// and waits for the execute button.
void TfrmSndHand::buildQueryPanel() {
    pQuery_ = new QFrame(this);
    pQuery_->setObjectName(QStringLiteral("pQuery"));
    qStr_ = ui::namedEdit(pQuery_, "qStr");
    qStr_->setReadOnly(true);
    bExec_ = ui::namedPlainButton(pQuery_, "bExec", QStringLiteral("Изпълни"));
    connect(bExec_, &QPushButton::clicked, this, &TfrmSndHand::runQuery);
    auto* row = new QHBoxLayout(pQuery_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Търсене:"), pQuery_));
    row->addWidget(qStr_, 1);
    row->addWidget(bExec_);
    pQuery_->hide();
    auto* action1 = action(this, "Action1", QStringLiteral("Панел на търсенето"));
    action1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    // The action is added to the window itself, so its shortcut works although no menu or toolbar
    // holds it.
    addAction(action1);
    connect(action1, &QAction::triggered, this,
            [this] { pQuery_->setVisible(pQuery_->isHidden()); });
}

// The list ------------------------------------------------------------------------------------

View TfrmSndHand::view() const {
    // currentIndex is -1 for an empty box, so it is clamped to the first view.
    return View(std::max(0, cmbFilter_->currentIndex()));
}

// The dates are enabled only for the dated views. The list is not reloaded here; the refresh
// button is enabled because the list no longer matches the chosen view.
void TfrmSndHand::viewChanged() {
    const bool period = viewHasPeriod(view());
    fromDate_->setEnabled(period);
    toDate_->setEnabled(period);
    btnRefresh_->setEnabled(true);
}

QString TfrmSndHand::caption() const {
    return caption_;
}

// All rows are fetched first, because a query model otherwise counts only the rows fetched so far.
int TfrmSndHand::rowCount() const {
    ui::fetchAllRows(*model_);
    return model_->rowCount();
}

// Shared by refresh and runQuery. The id column is hidden after each load but still read by
// currentArticleId, and the refresh button goes off because the list now matches the filter.
void TfrmSndHand::showRows(QSqlQuery&& rows, const QString& caption) {
    ui::showRows(*model_, std::move(rows), listHeaders());
    caption_ = caption;
    lbCaption_->setText(caption);
    grid_->setColumnHidden(ColId, true);
    btnRefresh_->setEnabled(false);
    if (model_->rowCount() > 0) {
        grid_->selectRow(0);
        ui::fitColumnsOnce(grid_);
        grid_->horizontalHeader()->setStretchLastSection(true);
    }
    updateOperations();
}

void TfrmSndHand::refresh() {
    // Dropping the search first makes later calls to afterChange come back here rather than to the
    // search.
    search_.reset();
    try {
        const store::Period period = pickers_->period();
        showRows(articleRows(db_, view(), period), viewCaption(serviceName_, view(), period));
    } catch (const store::DbError& e) {
        // On error the list is emptied and the commands updated, so none acts on a row no longer
        // shown.
        model_->clear();
        ui::error(this, e.message());
        updateOperations();
        return;
    }
    if (model_->rowCount() > 0)
        grid_->setFocus();
    else
        cmbFilter_->setFocus();
}

void TfrmSndHand::runSearch(const Search& search) {
    // search_ is stored before returning, so the execute button's runQuery finds it.
    qStr_->setText(searchConditionText(search));
    search_ = search;
    // With the query panel open the user runs it (bExec).
    if (!pQuery_->isHidden())
        return;
    runQuery();
}

// Does nothing before any search has been made. When nothing is found, the focus returns to the
// search window's text.
void TfrmSndHand::runQuery() {
    if (!search_)
        return;
    try {
        showRows(searchRows(db_, *search_), searchCaption(serviceName_, *search_));
    } catch (const store::DbError& e) {
        model_->clear();
        ui::error(this, e.message());
        updateOperations();
        return;
    }
    if (model_->rowCount() == 0) {
        if (find_)
            find_->focusText();
    } else {
        grid_->setFocus();
    }
}

// After an operation: the list again, on the article it was about.
void TfrmSndHand::afterChange(std::optional<qint64> focus) {
    // The list is reloaded from the same source it was last filled from, and the article is
    // reselected only if it is still in it.
    if (search_)
        runQuery();
    else
        refresh();
    if (focus)
        selectArticle(*focus);
    updateOperations();
}

std::optional<qint64> TfrmSndHand::currentArticleId() const {
    // The id is read from the hidden ColId column of the current row.
    return ui::currentRowId(grid_, ColId);
}

bool TfrmSndHand::selectArticle(qint64 id) {
    const bool found = ui::selectRowWithId(grid_, ColId, id);
    updateOperations();
    return found;
}

// The article is read afresh from the database on each call, so commands act on its stored state
// rather than on the list's copy. A database error shows a message and counts as no article.
std::optional<Article> TfrmSndHand::focusedArticle() {
    const std::optional<qint64> id = currentArticleId();
    if (!id)
        return std::nullopt;
    try {
        return loadArticle(db_, *id);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return std::nullopt;
    }
}

// Every command starts enabled when an article is focused, then what its state forbids is switched
// off. Example: a sold, unpaid article keeps payment and cancel-sale and loses sell, give-back and
// price change; once paid, payment goes off too.
void TfrmSndHand::updateOperations() {
    const std::optional<Article> article = focusedArticle();
    for (QAction* a : {mnPay_, mnBack_, mnSale_, mnPrices_, mnAnul_, mnPrint_, mnPrnSale_})
        a->setEnabled(article.has_value());
    if (article) {
        mnPrnSale_->setEnabled(article->saleContract.has_value());
        if (article->paid) {
            mnPay_->setEnabled(false);
            mnBack_->setEnabled(false);
        }
        if (article->sold) {
            mnSale_->setEnabled(false);
            mnBack_->setEnabled(false);
            mnPrices_->setEnabled(false);
        } else {
            mnAnul_->setEnabled(false);
        }
        // An article given back to its owner was never sold: nothing to cancel.
        if (article->givenBack())
            mnAnul_->setEnabled(false);
    }
    // Print and export need at least one row.
    tbItem1_->setEnabled(model_->rowCount() > 0);
    tbItem2_->setEnabled(model_->rowCount() > 0);
    showDetails(article);
}

// The texts follow the order of the fields in buildDetails, and with no article every field is
// cleared. The cursor goes to the start so long texts show their beginning, and the tooltip tells
// whether the article is sold, unsold or given back.
void TfrmSndHand::showDetails(const std::optional<Article>& a) {
    const QStringList texts =
        a ? QStringList{a->article,           a->consignor.name,       a->note,
                        a->consignor.address, a->buyer.name,           a->consignor.idCard,
                        a->buyer.address,     a->consignor.personalNo, a->buyer.info,
                        a->saleInfo}
          : QStringList(details_.size(), QString());
    for (qsizetype i = 0; i < details_.size(); ++i) {
        details_[i]->setText(texts[i]);
        details_[i]->setCursorPosition(0);
    }
    pDetails_->setToolTip(a ? kindText(*a) : QString());
}

// Operations ------------------------------------------------------------------------------------

void TfrmSndHand::takeIn() {
    // This also keeps a direct call from opening the intake while a sale or search has switched it
    // off.
    if (!mnGet_->isEnabled())
        return;
    TfrmGet intake(db_, session_, this);
    if (ui::runModal(intake) != QDialog::Accepted || !intake.result())
        return;
    // The new contract's articles are in stock: show them there.
    search_.reset();
    cmbFilter_->setCurrentIndex(int(View::InStock));
    // The first article of the new contract becomes the current row.
    afterChange(intake.result()->articles.value(0));
}

void TfrmSndHand::sell() {
    // While a sale is open, the command adds the focused article to it just as a double click
    // does. Otherwise it opens the sale, which is created once and reused, with the focused unsold
    // article as its first line.
    const std::optional<Article> article = focusedArticle();
    if (!article)
        return;
    if (sale_ && sale_->isVisible()) {
        articleActivated();
        return;
    }
    if (article->sold)
        return;
    // The search window is closed before the controls are disabled, because its findClosed enables
    // them again and reloads the view.
    if (find_)
        find_->close();
    if (!sale_) {
        sale_ = new TfrmSale2nd(db_, session_, this);
        connect(sale_, &QDialog::finished, this, &TfrmSndHand::saleClosed);
        // Each sale recorded reloads the list on the current article.
        connect(sale_, &TfrmSale2nd::recorded, this, [this] { afterChange(currentArticleId()); });
    }
    sale_->start();
    sale_->addArticle(*article);
    pFilter_->setEnabled(false);
    mnGet_->setEnabled(false);
    mnFind_->setEnabled(false);
    pMess_->show();
    // At the register's bottom-right corner, beside the list it takes its articles from.
    const QPoint corner = mapToGlobal(QPoint(width(), height()));
    // Example: a 400×300 sale window with the register's corner at (1200, 800) on screen is placed
    // at (800, 500).
    sale_->move(corner - QPoint(sale_->width(), sale_->height()));
    sale_->show();
    sale_->raise();
}

// A double click does nothing unless a sale is open; a sold or given-back article is refused with
// a warning.
void TfrmSndHand::articleActivated() {
    if (!sale_ || !sale_->isVisible())
        return;
    const std::optional<Article> article = focusedArticle();
    if (!article)
        return;
    if (article->sold) {
        ui::message(
            this, ui::captionMessage(),
            article->givenBack()
                ? QStringLiteral("Уредът „%1“ е върнат на собственика.").arg(article->article)
                : QStringLiteral("Уредът „%1“ вече е продаден.").arg(article->article),
            ui::MessageIcon::Warning);
        return;
    }
    sale_->addArticle(*article);
}

// Gives back only what sell disabled; the list itself is reloaded through the recorded signal.
void TfrmSndHand::saleClosed() {
    pFilter_->setEnabled(true);
    mnGet_->setEnabled(true);
    mnFind_->setEnabled(true);
    pMess_->hide();
}

// The list is reloaded whatever the dialog's result, so it shows the stored prices.
void TfrmSndHand::changePrices() {
    const std::optional<Article> article = focusedArticle();
    if (!article || article->sold)
        return;
    TfrmChPrices dialog(db_, *article, this);
    ui::runModal(dialog);
    afterChange(article->id);
}

// Only a sold article that was not given back can have its sale cancelled. The list is reloaded
// even after a refusal or an error, so it matches what is stored.
void TfrmSndHand::cancelSale() {
    const std::optional<Article> article = focusedArticle();
    if (!article || !article->sold || article->givenBack())
        return;
    if (!ui::ask(this, QStringLiteral("Продажбата ще бъде анулирана!\nЖелаете ли да продължите?"),
                 QStringLiteral("Анулиране")))
        return;
    try {
        const Outcome<double> outcome = secondhand::cancelSale(db_, article->id, session_.userId());
        if (outcome.refusal)
            ui::message(this, ui::captionMessage(), outcome.refusal->text,
                        ui::MessageIcon::Warning);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    afterChange(article->id);
}

// The dialog's result is not checked, and the list is reloaded either way.
void TfrmSndHand::pay() {
    const std::optional<Article> article = focusedArticle();
    if (!article || article->paid)
        return;
    TfrmPay dialog(db_, session_, *article, this);
    ui::runModal(dialog);
    afterChange(article->id);
}

// Only an article neither paid out nor sold can go back to its owner; a refusal is shown as a
// warning.
void TfrmSndHand::giveBack() {
    const std::optional<Article> article = focusedArticle();
    if (!article || article->paid || article->sold)
        return;
    if (!ui::ask(this, QStringLiteral("Моля потвърдете връщането на уреда."),
                 QStringLiteral("Връщане на уред")))
        return;
    try {
        if (const auto refusal = secondhand::giveBack(db_, article->id))
            ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    afterChange(article->id);
}

// Prints the contract the focused article belongs to, by its DogNo, with the user's name and the
// setting for leva beside euro.
void TfrmSndHand::printContract() {
    if (const std::optional<Article> article = focusedArticle()) {
        TfrmDogKons contract(db_, article->contract, session_.userName(), this,
                             session_.settings().showLevaBeside());
        contract.preview();
    }
}

void TfrmSndHand::printSaleContract() {
    const std::optional<Article> article = focusedArticle();
    if (!article || !article->saleContract)
        return;
    // The number comes from the article's saleDog, which loadArticle leaves empty for NULL or 0.
    TfrmRTF_2nd contract(db_, *article->saleContract, session_.userName(), this,
                         session_.settings().showLevaBeside());
    contract.preview();
}

// The search ------------------------------------------------------------------------------------

void TfrmSndHand::toggleFind(bool shown) {
    // Unchecking closes the window, and its finished signal then runs findClosed.
    if (!shown) {
        if (find_)
            find_->close();
        return;
    }
    // The window is created once and kept hidden between uses; its searches arrive through
    // runSearch.
    if (!find_) {
        find_ = new TfrmFind(this);
        connect(find_, &TfrmFind::searchRequested, this, &TfrmSndHand::runSearch);
        connect(find_, &QDialog::finished, this, &TfrmSndHand::findClosed);
    }
    cmbFilter_->setEnabled(false);
    pFilter_->setEnabled(false);
    mnGet_->setEnabled(false);
    // The size is settled before positioning, since the position uses the window's width.
    find_->adjustSize();
    // Ten pixels inside the register's right edge, just below its toolbars.
    const QPoint at = mapToGlobal(QPoint(width() - find_->width() - 10, pFilter_->y()));
    find_->move(at);
    find_->show();
    find_->raise();
}

void TfrmSndHand::findClosed() {
    cmbFilter_->setEnabled(true);
    pFilter_->setEnabled(true);
    mnGet_->setEnabled(true);
    btnRefresh_->setEnabled(true);
    {
        // Unchecking without signals keeps toggleFind from running and closing the window a second
        // time.
        const QSignalBlocker quiet(mnFind_);
        mnFind_->setChecked(false);
    }
    // Returns the list to the chosen view and drops the search.
    refresh();
}

// Print and export --------------------------------------------------------------------------------

void TfrmSndHand::printList() {
    if (model_->rowCount() == 0)
        return;
    // Columns are fitted to their contents before printing, so the printout's widths follow the
    // texts.
    grid_->resizeColumnsToContents();
    ui::printGrid(this, *grid_, {.title = caption_});
}

void TfrmSndHand::exportList() {
    if (model_->rowCount() == 0)
        return;
    // The file name offered to the user is "snd_hand".
    ui::exportGrid(this, *grid_, {.proposedName = QStringLiteral("snd_hand")});
}

// Corrections by the administrator ------------------------------------------------------------

void TfrmSndHand::setEditable(bool editable) {
    // Only the first user may correct the texts, as only they see the command.
    editable = editable && session_.userId() == 1;
    // The buyer's name, marked -1, stays read-only even while correcting.
    for (QLineEdit* edit : details_)
        edit->setReadOnly(!editable || edit->property(kTextProperty).toInt() < 0);
}

// Runs on editingFinished of each detail field and acts only while correction is on and the field
// is writable. The stored list is indexed by the ArticleText value, so its order must follow that
// enum, not the order of the fields. A refusal shows its text and puts the stored value back.
void TfrmSndHand::correctText(QLineEdit* field) {
    if (field->isReadOnly() || !mnEditPr_->isChecked())
        return;
    const std::optional<qint64> id = currentArticleId();
    if (!id)
        return;
    // The article is read again so the comparison is made against the stored texts.
    const std::optional<Article> article = focusedArticle();
    if (!article)
        return;
    const auto which = ArticleText(field->property(kTextProperty).toInt());
    const QStringList stored = {article->article,          article->note,
                                article->consignor.name,   article->consignor.address,
                                article->consignor.idCard, article->consignor.personalNo,
                                article->buyer.address,    article->buyer.info,
                                article->saleInfo};
    // A text that is unchanged after trimming writes nothing and does not reload the list.
    if (field->text().trimmed() == stored[int(which)])
        return;
    try {
        if (const auto refusal = correctArticleText(db_, *id, which, field->text())) {
            ui::error(this, refusal->text);
            field->setText(stored[int(which)]);
            return;
        }
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // The list and details are reloaded, so they show the corrected text as stored.
    afterChange(*id);
}

void TfrmSndHand::reject() {
    // The open sale takes its articles from this list.
    if (sale_ && sale_->isVisible()) {
        sale_->raise();
        sale_->activateWindow();
        return;
    }
    // Closing the search window runs findClosed and its refresh before the register itself closes.
    if (find_)
        find_->close();
    QDialog::reject();
}
