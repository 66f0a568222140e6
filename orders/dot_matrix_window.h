#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The dot-matrix printing window: the text of a document, which the user may still change,
// the sheet height and width, the print file and the printer.
class TLX300 : public QDialog {
    Q_OBJECT
public:
    explicit TLX300(QWidget* parent = nullptr);

    // A document's lines and the print file (a full path) it is printed through.
    void setDocument(const QString& printFile, const QStringList& lines);
    int sheetHeight() const { return height_; }
    int sheetWidth() const { return width_; }
    QStringList lines() const;

public Q_SLOTS:
    void print();

private:
    void readDimensions();

    QPlainTextEdit* edit_;
    QLineEdit* pprHeight_;
    QLineEdit* pprWidth_;
    QLineEdit* dosFile_;
    QLineEdit* ePrinter_;
    QCheckBox* chkFile_;
    QPushButton* bitBtn1_;
    QPushButton* bitBtn2_;
    QString folder_;
    int height_ = 0;
    int width_ = 0;
};
