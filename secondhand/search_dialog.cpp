/*
 * A non-modal search dialog for the consignment register: the user picks a field, a match mode and
 * the text. Choosing a number field turns off the match choice and limits the text to digits. Find
 * trims the text and, when any is left, emits searchRequested with search(). Each show the program
 * asks for resets the form.
 */
#include "secondhand/search_dialog.h"

#include "ui/named_widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace secondhand;

TfrmFind::TfrmFind(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmFind"));
    setWindowTitle(QStringLiteral("Търсене"));
    setModal(false);
    cmbField_ = new QComboBox(this);
    cmbField_->setObjectName(QStringLiteral("cmbField"));
    // Items follow SearchField values from 0 up, so the current index casts straight back to a
    // SearchField.
    for (int i = 0; i < kSearchFieldCount; ++i)
        cmbField_->addItem(searchFieldText(SearchField(i)));
    cmbMatch_ = new QComboBox(this);
    cmbMatch_->setObjectName(QStringLiteral("cmbMatch"));
    // search() and showEvent convert between this index and Match directly, so this order must
    // follow Match's values.
    cmbMatch_->addItem(matchText(Match::BeginsWith));
    cmbMatch_->addItem(matchText(Match::Contains));
    eText_ = ui::namedEdit(this, "eText", kTextLength);
    digits_ = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    btnFind_ = ui::namedButton(this, "btnFind", QStringLiteral("Търсене"));
    btnFind_->setDefault(true);
    btnClose_ = ui::namedPlainButton(this, "btnClose", QStringLiteral("Затвори"));
    connect(cmbField_, &QComboBox::currentIndexChanged, this, &TfrmFind::fieldChanged);
    connect(btnFind_, &QPushButton::clicked, this, &TfrmFind::find);
    connect(btnClose_, &QPushButton::clicked, this, &TfrmFind::close);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Поле:"), cmbField_);
    form->addRow(QStringLiteral("Търсене:"), cmbMatch_);
    form->addRow(QStringLiteral("Текст:"), eText_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnFind_);
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Sets the match box and the validator for the first field before the first show.
    fieldChanged();
}

void TfrmFind::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show from the window system, such as restoring the dialog, keeps what was typed.
    if (event->spontaneous())
        return;
    cmbField_->setCurrentIndex(0);
    cmbMatch_->setCurrentIndex(int(Match::Contains));
    eText_->clear();
    eText_->setFocus();
}

void TfrmFind::fieldChanged() {
    const bool number = isNumberField(SearchField(cmbField_->currentIndex()));
    // Contract numbers are matched exactly and typed as digits.
    cmbMatch_->setEnabled(!number);
    if (number) {
        eText_->setValidator(digits_);
        QString text = eText_->text();
        // A validator only governs further typing, so text typed under another field is stripped
        // here: "12-34" becomes "1234".
        text.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        eText_->setText(text);
    } else {
        eText_->setValidator(nullptr);
    }
}

Search TfrmFind::search() const {
    return {SearchField(cmbField_->currentIndex()), Match(cmbMatch_->currentIndex()),
            eText_->text().trimmed()};
}

void TfrmFind::focusText() {
    eText_->setFocus();
    eText_->selectAll();
}

void TfrmFind::find() {
    eText_->setText(eText_->text().trimmed());
    // Whitespace alone counts as empty, and then no search is sent.
    if (eText_->text().isEmpty()) {
        eText_->setFocus();
        return;
    }
    Q_EMIT searchRequested(search());
}
