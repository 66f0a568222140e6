#pragma once

#include "secondhand/consignment_list.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QValidator;

// The search of the consignment register: a field, how its text is matched and the text. It
// stays on top of the register without blocking it and hands each search to it.
class TfrmFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFind(QWidget* parent = nullptr);

    secondhand::Search search() const;
    // Puts the cursor into the text with the text selected (after a search that found nothing).
    void focusText();

Q_SIGNALS:
    void searchRequested(const secondhand::Search& search);

public Q_SLOTS:
    void find(); // btnFind, Enter

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fieldChanged();

    QComboBox* cmbField_;
    QComboBox* cmbMatch_;
    QLineEdit* eText_;
    QPushButton* btnFind_;
    QPushButton* btnClose_;
    QValidator* digits_;
};
