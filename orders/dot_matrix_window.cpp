/*
 * Dialog in which the user can edit a document's text and print it on the dot-matrix printer
 * through orders::printMatrixText. The caller fills it with setDocument, which also fixes the
 * folder of the print file. print reads the sheet-size fields and stores height, width and printer
 * in the user settings. It then builds the print-file path and runs the print, answering each
 * fragment prompt with a question box. Height and width are parsed with sheetDimension whenever
 * their fields change, so sheetHeight and sheetWidth follow the typed text.
 */
#include "orders/dot_matrix_window.h"

#include "orders/dot_matrix.h"
#include "shell/user_settings.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// An A4 sheet at six lines an inch; a line of 80 characters at ten to the inch.
constexpr int kDefaultHeight = 66;
constexpr int kDefaultWidth = 80;
} // namespace

TLX300::TLX300(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TLX300"));
    setWindowTitle(QStringLiteral("Печат на матричен принтер"));
    setMinimumSize(435, 337);

    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("Edit"));
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    edit_->setFont(font);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    QSettings settings = shell::userSettings();
    pprHeight_ = ui::namedEdit(this, "PprHeight", 4);
    pprWidth_ = ui::namedEdit(this, "PprWidth", 4);
    // Stored values are restored as text; the defaults of 66 and 80 apply only when a key is
    // absent.
    pprHeight_->setText(settings.value(orders::kMatrixHeightKey, kDefaultHeight).toString());
    pprWidth_->setText(settings.value(orders::kMatrixWidthKey, kDefaultWidth).toString());
    for (QLineEdit* edit : {pprHeight_, pprWidth_}) {
        edit->setMaximumWidth(60);
        // Keeps height_ and width_ in step with every edit, so sheetHeight and sheetWidth always
        // read the current values.
        connect(edit, &QLineEdit::textChanged, this, &TLX300::readDimensions);
    }
    dosFile_ = ui::namedEdit(this, "dosFile");
    ePrinter_ = ui::namedEdit(this, "ePrinter");
    ePrinter_->setText(settings.value(orders::kMatrixPrinterKey).toString());
    ePrinter_->setPlaceholderText(QStringLiteral("/dev/usb/lp0 или lp:опашка"));
    ePrinter_->setToolTip(
        QStringLiteral("Устройство на принтера (например /dev/usb/lp0) или опашка за печат като "
                       "\"lp:LX300\". Празно: текстът само се записва във файла за печат."));
    chkFile_ = new QCheckBox(QStringLiteral("Печат през файл"), this);
    chkFile_->setObjectName(QStringLiteral("chkFile"));
    chkFile_->hide();

    bitBtn1_ = ui::namedPlainButton(this, "BitBtn1", QStringLiteral("Печат"));
    bitBtn2_ = ui::namedPlainButton(this, "BitBtn2", QStringLiteral("Затвори"));
    connect(bitBtn1_, &QPushButton::clicked, this, &TLX300::print);
    connect(bitBtn2_, &QPushButton::clicked, this, &QDialog::reject);

    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel(QStringLiteral("Редове на лист:"), this));
    sizes->addWidget(pprHeight_);
    sizes->addSpacing(12);
    sizes->addWidget(new QLabel(QStringLiteral("Знаци на ред:"), this));
    sizes->addWidget(pprWidth_);
    sizes->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Файл за печат:"), dosFile_);
    form->addRow(QStringLiteral("Принтер:"), ePrinter_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bitBtn1_);
    buttons->addWidget(bitBtn2_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_, 1);
    layout->addLayout(sizes);
    layout->addLayout(form);
    layout->addWidget(chkFile_);
    layout->addLayout(buttons);
    resize(720, 520);
    // The fields were filled before their textChanged connections existed, so height_ and width_
    // are parsed here once.
    readDimensions();
}

// Only the file name is offered for editing. The folder is kept in folder_ and joined back to the
// name in print.
void TLX300::setDocument(const QString& printFile, const QStringList& lines) {
    const QFileInfo file(printFile);
    folder_ = file.absolutePath();
    dosFile_->setText(file.fileName());
    edit_->setPlainText(lines.join(QLatin1Char('\n')));
    // This system has no port to talk to directly: text always goes through the print file.
    chkFile_->setChecked(true);
    bitBtn1_->setFocus();
}

QStringList TLX300::lines() const {
    // Splitting on newline gives one element per editor line. An empty editor yields a single
    // empty line: that prints as one pass when the width is 0, and as nothing when a width is set.
    return edit_->toPlainText().split(QLatin1Char('\n'));
}

void TLX300::readDimensions() {
    height_ = orders::sheetDimension(pprHeight_->text());
    width_ = orders::sheetDimension(pprWidth_->text());
}

void TLX300::print() {
    // Parses the fields again so that the values used for printing match the text saved in the
    // settings just below.
    readDimensions();
    QSettings settings = shell::userSettings();
    settings.setValue(orders::kMatrixHeightKey, pprHeight_->text().trimmed());
    settings.setValue(orders::kMatrixWidthKey, pprWidth_->text().trimmed());
    const QString printer = ePrinter_->text().trimmed();
    settings.setValue(orders::kMatrixPrinterKey, printer);
    // An empty name falls back to print.prn. The name is resolved against folder_, or against the
    // current directory when setDocument was never called.
    QString name = dosFile_->text().trimmed();
    if (name.isEmpty())
        name = QStringLiteral("print.prn");
    const QString printFile =
        QDir(folder_.isEmpty() ? QDir::currentPath() : folder_).absoluteFilePath(name);
    const orders::MatrixPrintResult result = orders::printMatrixText(
        lines(), height_, width_, printFile, printer,
        [this](const QString& prompt) { return ui::ask(this, prompt, ui::captionMessage()); });
    // The file-only notice appears only when no printer is set and at least one fragment was
    // written; a cancel at the first prompt shows nothing.
    if (result.error)
        ui::error(this, *result.error);
    else if (printer.isEmpty() && result.printed > 0)
        ui::info(this, QStringLiteral("Не е избран принтер. Текстът е записан във файла\n%1")
                           .arg(QDir::toNativeSeparators(printFile)));
    bitBtn2_->setFocus();
}
