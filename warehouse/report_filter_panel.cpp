/*
 * Builds a report's criteria panel and hands its values to the owner through getters and signals;
 * search, partner reload and rerun are only requested here. A foldable caption sits above a body
 * holding the optional receipt number, the period, the text with its field radio buttons, the
 * partner list, the search button, and a memo describing the last search. changed enables the
 * search button after any criterion moves, and searched disables it again, so after a search it
 * lights up only once something changes. A typed receipt number disables the other criteria.
 */
#include "warehouse/report_filter_panel.h"

#include "ui/named_widgets.h"
#include "ui/period_pickers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace warehouse {

namespace {

// The first partner entry carries no data, which is what makes partnerId empty while it is
// selected.
const QString kNoChoice = QStringLiteral("--- без избор ---");

// The radio buttons in the order they are shown, with their names.
const std::pair<const char*, PartsTextField> kFieldButtons[] = {
    {"rb1", PartsTextField::Name},
    {"rb2", PartsTextField::PartNo},
    {"rb3", PartsTextField::Catalogs},
    {"rb5", PartsTextField::Description},
    {"rb4", PartsTextField::Type}};

} // namespace

ReportFilterPanel::ReportFilterPanel(const Options& options, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pFilt"));
    setFrameShape(QFrame::StyledPanel);

    // The caption: a double click (or the arrow) folds the panel away.
    caption_ = new QWidget(this);
    caption_->setObjectName(QStringLiteral("pFiltCaption"));
    caption_->setCursor(Qt::PointingHandCursor);
    caption_->installEventFilter(this);
    arrow_ = new QToolButton(caption_);
    arrow_->setObjectName(QStringLiteral("pFiltToggle"));
    arrow_->setAutoRaise(true);
    arrow_->setToolTip(QStringLiteral("Скрива или показва критериите"));
    connect(arrow_, &QToolButton::clicked, this, &ReportFilterPanel::toggle);
    captionText_ = ui::panelTitle(caption_, QStringLiteral("Критерии"));
    // Both the caption and its label are watched, and eventFilter folds or unfolds on a double
    // click on either.
    captionText_->installEventFilter(this);
    auto* captionLayout = new QHBoxLayout(caption_);
    captionLayout->setContentsMargins(2, 0, 2, 0);
    captionLayout->addWidget(arrow_);
    captionLayout->addWidget(captionText_, 1);

    body_ = new QWidget(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Without this option eSklad_ stays null, and each later use checks for that.
    if (options.receiptNumber) {
        eSklad_ = ui::namedEdit(body_, "eSklad", 9);
        // Digits only, at most nine; an empty field makes receiptNo empty rather than zero.
        eSklad_->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,9}")), eSklad_));
        eSklad_->setToolTip(QStringLiteral("С номер на разписка останалите критерии не се "
                                           "прилагат"));
        eSklad_->setMaximumWidth(120);
        // A number typed or removed enables or disables the other criteria before the search
        // button lights up.
        connect(eSklad_, &QLineEdit::textChanged, this, [this] {
            updateEnabled();
            changed();
        });
        connect(eSklad_, &QLineEdit::returnPressed, this, &ReportFilterPanel::searchRequested);
        grid->addWidget(new QLabel(QStringLiteral("Стокова разписка №:"), body_), row, 0);
        grid->addWidget(eSklad_, row, 1, Qt::AlignLeft);
        ++row;
    }

    date1_ = ui::namedDateEdit(body_, "date1");
    date2_ = ui::namedDateEdit(body_, "date2");
    // A later start pulls the end along; an earlier end pulls the start back.
    period_ = new ui::PeriodPickers(
        date1_, date2_, {ui::PeriodPickers::Yield::End, ui::PeriodPickers::Yield::Start}, this);
    connect(period_, &ui::PeriodPickers::changed, this, &ReportFilterPanel::changed);
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(date1_);
    periodRow->addWidget(new QLabel(QStringLiteral("до"), body_));
    periodRow->addWidget(date2_);
    periodRow->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Период от:"), body_), row, 0);
    grid->addLayout(periodRow, row, 1);
    ++row;

    searchStr_ = ui::namedEdit(body_, "searchStr", 100);
    searchStr_->setPlaceholderText(QStringLiteral("поне 3 символа"));
    connect(searchStr_, &QLineEdit::textChanged, this, [this] {
        updateEnabled();
        changed();
    });
    connect(searchStr_, &QLineEdit::returnPressed, this, &ReportFilterPanel::searchRequested);
    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("в:"), body_));
    for (const auto& [name, field] : kFieldButtons) {
        auto* rb = new QRadioButton(partsTextFieldLabel(field), body_);
        rb->setObjectName(QString::fromLatin1(name));
        // Only the button turned on reports, so moving to another field gives one changed call,
        // not two.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                changed();
        });
        fieldButtons_ << rb;
        fields->addWidget(rb);
    }
    fields->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Текст:"), body_), row, 0);
    grid->addWidget(searchStr_, row, 1);
    ++row;
    grid->addLayout(fields, row, 1);
    ++row;

    eClient_ = new QComboBox(body_);
    eClient_->setObjectName(QStringLiteral("eClient"));
    eClient_->setMinimumWidth(260);
    connect(eClient_, &QComboBox::currentIndexChanged, this, &ReportFilterPanel::changed);
    addClients_ = ui::namedPlainButton(body_, "addClients", QStringLiteral("Обнови"));
    addClients_->setToolTip(QStringLiteral("Зарежда списъка отново"));
    connect(addClients_, &QPushButton::clicked, this, &ReportFilterPanel::partnersRequested);
    auto* partnerRow = new QHBoxLayout;
    partnerRow->addWidget(eClient_, 1);
    partnerRow->addWidget(addClients_);
    grid->addWidget(new QLabel(options.partnerLabel, body_), row, 0);
    grid->addLayout(partnerRow, row, 1);
    ++row;

    btnSpr_ = ui::namedPlainButton(body_, "btnSpr", QStringLiteral("Справка"));
    // Return in the receipt and text fields reaches searchRequested through their own
    // returnPressed connections.
    btnSpr_->setDefault(false);
    connect(btnSpr_, &QPushButton::clicked, this, &ReportFilterPanel::searchRequested);
    grid->addWidget(btnSpr_, row, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    // What the last search looked for, in words; never run as a statement.
    memo_ = new QPlainTextEdit(body_);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setMaximumHeight(110);
    memo_->setMinimumWidth(240);
    memo_->setPlaceholderText(QStringLiteral("Тук се описва търсенето"));
    auto* memoColumn = new QVBoxLayout;
    memoColumn->addWidget(new QLabel(QStringLiteral("Търсено:"), body_));
    memoColumn->addWidget(memo_);
    // Starts disabled; the first searched call enables it.
    if (options.rerun) {
        rerun_ = ui::namedPlainButton(body_, "CorelButton1", QStringLiteral("Повтори"));
        rerun_->setToolTip(QStringLiteral("Повтаря описаното търсене"));
        rerun_->setEnabled(false);
        connect(rerun_, &QPushButton::clicked, this, &ReportFilterPanel::rerunRequested);
        memoColumn->addWidget(rerun_, 0, Qt::AlignRight);
    }
    memoColumn->addStretch();

    auto* bodyLayout = new QHBoxLayout(body_);
    bodyLayout->setContentsMargins(4, 0, 4, 4);
    bodyLayout->addLayout(grid, 3);
    bodyLayout->addSpacing(12);
    bodyLayout->addLayout(memoColumn, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(caption_);
    layout->addWidget(body_);
    setCollapsed(false);
}

// Puts every criterion back: the period from store::monthToDate(today), no text, no receipt
// number, the first radio button (rb1, name), and the first partner entry when the list has one.
// Clearing fields may raise changed through textChanged; the search button is enabled at the end
// in any case.
void ReportFilterPanel::reset(const QDate& today) {
    period_->setToday(today);
    period_->setPeriod(store::monthToDate(today));
    searchStr_->clear();
    if (eSklad_)
        eSklad_->clear();
    fieldButtons_.first()->setChecked(true);
    if (eClient_->count() > 0)
        eClient_->setCurrentIndex(0);
    setCollapsed(false);
    updateEnabled();
    btnSpr_->setEnabled(true);
}

// Signals are blocked while the list is rebuilt, so refilling it does not count as a change; the
// no-choice entry comes first and is selected.
void ReportFilterPanel::setPartners(const QList<QPair<qint64, QString>>& partners) {
    const QSignalBlocker quiet(eClient_);
    eClient_->clear();
    eClient_->addItem(kNoChoice);
    for (const auto& [id, name] : partners)
        eClient_->addItem(name, id);
    eClient_->setCurrentIndex(0);
}

// Empty without the receipt field, or when its trimmed text is not a number, as with an empty
// field.
std::optional<qint64> ReportFilterPanel::receiptNo() const {
    if (!eSklad_)
        return std::nullopt;
    bool ok = false;
    const qint64 number = eSklad_->text().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// Always holds the edit's date, so from and to are never empty here.
std::optional<QDate> ReportFilterPanel::from() const {
    return date1_->date();
}

std::optional<QDate> ReportFilterPanel::to() const {
    return date2_->date();
}

QString ReportFilterPanel::text() const {
    return searchStr_->text();
}

// The checked button's position indexes kFieldButtons; the buttons were appended in that array's
// order, so the fourth is rb5, Description. With none checked, Name is returned.
PartsTextField ReportFilterPanel::field() const {
    for (int i = 0; i < fieldButtons_.size(); ++i)
        if (fieldButtons_[i]->isChecked())
            return kFieldButtons[i].second;
    return PartsTextField::Name;
}

std::optional<qint64> ReportFilterPanel::partnerId() const {
    const QVariant id = eClient_->currentData();
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

// Empty while the no-choice entry is selected.
QString ReportFilterPanel::partnerName() const {
    return partnerId() ? eClient_->currentText() : QString();
}

bool ReportFilterPanel::collapsed() const {
    return body_->isHidden();
}

// Folded, the caption carries the last search's description with line breaks turned into "; ",
// then the double-click hint. Unfolded, it reads only the title.
void ReportFilterPanel::setCollapsed(bool collapsed) {
    body_->setVisible(!collapsed);
    arrow_->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    // Folded away, the caption still says what the list shows.
    QString caption = QStringLiteral("Критерии");
    if (collapsed) {
        caption += description_.isEmpty()
                       ? QString()
                       : QStringLiteral(": ") +
                             QString(description_).replace(QLatin1Char('\n'), QStringLiteral("; "));
        caption += QStringLiteral("  (двоен щрак за промяна)");
    }
    captionText_->setText(caption);
}

// Unfolding moves the focus to the first date, or to the receipt field.
void ReportFilterPanel::toggle() {
    setCollapsed(!collapsed());
    if (!collapsed())
        focusFirstDate();
}

// The search button stays disabled until changed runs after a criterion moves; rerun becomes
// available.
void ReportFilterPanel::searched(const QString& description) {
    description_ = description;
    memo_->setPlainText(description);
    setCollapsed(collapsed()); // the caption of a folded panel tells the new search
    btnSpr_->setEnabled(false);
    if (rerun_)
        rerun_->setEnabled(true);
}

void ReportFilterPanel::focusText() {
    setCollapsed(false);
    searchStr_->setFocus();
    searchStr_->selectAll();
}

// With a receipt number typed the dates are disabled, so the receipt field takes the focus
// instead.
void ReportFilterPanel::focusFirstDate() {
    if (date1_->isEnabled())
        date1_->setFocus();
    else if (eSklad_)
        eSklad_->setFocus();
}

// The double click is consumed; every other event goes on as usual.
bool ReportFilterPanel::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == caption_ || watched == captionText_) &&
        event->type() == QEvent::MouseButtonDblClick) {
        toggle();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// A non-empty trimmed receipt number disables the dates, the text and the partner. The radio
// buttons also need a text, checked untrimmed, so a text of spaces enables them.
void ReportFilterPanel::updateEnabled() {
    const bool byReceipt = eSklad_ && !eSklad_->text().trimmed().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{date1_, date2_, searchStr_, eClient_})
        w->setEnabled(!byReceipt);
    const bool hasText = !searchStr_->text().isEmpty();
    for (QRadioButton* rb : fieldButtons_)
        rb->setEnabled(!byReceipt && hasText);
}

// searched disables the button again.
void ReportFilterPanel::changed() {
    btnSpr_->setEnabled(true);
}

} // namespace warehouse
