/*
 * Builds a modal dialog with the program's title, the version line and the licence notice, above a
 * close button that accepts it. The version and licence texts come from app::versionText and
 * app::licenceNotice, which the --version output also prints, so both places show the same words.
 */
#include "app/about_box.h"

#include "app/command_line.h"
#include "app/version.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TsrAbout::TsrAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TsrAbout"));
    setWindowTitle(QStringLiteral("За програмата"));

    auto* title = new QLabel(QStringLiteral("<h2>Управление на автосервиз</h2>"), this);
    title->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(versionLine(), this);
    version->setObjectName(QStringLiteral("lbVersion"));
    version->setAlignment(Qt::AlignCenter);
    // trimmed drops the notice's trailing newline, so the label does not end with an empty line.
    auto* licence = new QLabel(app::licenceNotice().trimmed(), this);
    licence->setObjectName(QStringLiteral("lbLicence"));
    licence->setTextFormat(Qt::PlainText); // the address in <> is text, not a tag
    licence->setAlignment(Qt::AlignCenter);
    licence->setWordWrap(true);
    licence->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* close = new QPushButton(QStringLiteral("Затвори"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Accept ends exec normally, which is what TsrMain::showAbout waits on before clearing its
    // flag.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addWidget(licence);
    layout->addWidget(close, 0, Qt::AlignCenter);
    setMinimumWidth(340);
}

QString TsrAbout::versionLine() {
    // The "e" of this word is a Latin letter: the text users know is kept exactly.
    return QStringLiteral("вeрсия ") + app::versionText();
}
