#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;
class QTextEdit;
class QToolButton;

// A small editor of the order documents' templates beside the database: rich text (bold,
// italic, size, alignment) for the HTML templates, plain text for the dot-matrix ones, and the
// list of placeholders to insert.
class TfrmTemplates : public QDialog {
    Q_OBJECT
public:
    // folder: where the templates are (the database's folder).
    explicit TfrmTemplates(const QString& folder, QWidget* parent = nullptr);

    // The file being edited.
    QString currentFile() const;
    bool isModified() const;

public Q_SLOTS:
    void chooseTemplate(int index);
    bool save();
    void insertPlaceholder();

protected:
    void reject() override;

private:
    bool richTemplate() const;
    bool keepChanges();
    void syncFormatButtons();
    void fillPlaceholders();

    QString folder_;
    int shownIndex_ = -1;
    QComboBox* cmbTemplate_;
    QTextEdit* editor_;
    QToolButton* btnBold_;
    QToolButton* btnItalic_;
    QComboBox* cmbSize_;
    QToolButton* btnLeft_;
    QToolButton* btnCenter_;
    QToolButton* btnRight_;
    QListWidget* lstFields_;
    QPushButton* btnInsert_;
    QPushButton* btnSave_;
    QPushButton* btnClose_;
};
