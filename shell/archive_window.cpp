/*
 * Builds the archive strip and drives its visible part, a file-name label and a progress bar, for
 * the archive commands. prepare loads the working values into two hidden widgets, showAtWork
 * places and paints the window, and showProgress updates it between blocking steps. Each of these
 * processes pending events itself, because the caller's work holds the event loop.
 */
#include "shell/archive_window.h"

#include "shell/archive.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// The strip's fixed height; its width is set together with it below.
constexpr int kHeight = 48;
}

TsrArhiv::TsrArhiv(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), panel_(new QFrame(this)),
      label_(new QLabel(panel_)), bar_(new QProgressBar(panel_)), edit2_(new QLineEdit(this)),
      list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("TsrArhiv"));
    panel_->setObjectName(QStringLiteral("Panel1"));
    label_->setObjectName(QStringLiteral("Label1"));
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    edit2_->setObjectName(QStringLiteral("Edit2"));
    list_->setObjectName(QStringLiteral("ListBox1"));
    // The name proposal and the list are the window's working values, not for the eye.
    edit2_->hide();
    list_->hide();

    panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel_->setLineWidth(2);
    label_->setMinimumWidth(160);
    bar_->setRange(0, 100);
    bar_->setTextVisible(true);
    auto* row = new QHBoxLayout(panel_);
    row->setContentsMargins(12, 6, 12, 6);
    row->addWidget(label_);
    row->addWidget(bar_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
    setFixedSize(460, kHeight);
    // Not modal, so showing it does not block and the caller's archive work runs right after
    // showAtWork.
    setModal(false);
}

void TsrArhiv::prepare(const QString& databaseFile) {
    databaseFile_ = databaseFile;
    label_->clear();
    bar_->hide();
    edit2_->setText(shell::proposedArchiveName(QDate::currentDate()));
    list_->clear();
    // The list holds native separators for display; archiveList converts them back, so a caller
    // gets the paths archivedFiles returned.
    for (const QString& file : shell::archivedFiles(databaseFile))
        list_->addItem(QDir::toNativeSeparators(file));
}

QString TsrArhiv::proposedName() const {
    return edit2_->text();
}

QStringList TsrArhiv::archiveList() const {
    QStringList files;
    for (int i = 0; i < list_->count(); ++i)
        files << QDir::fromNativeSeparators(list_->item(i)->text());
    return files;
}

void TsrArhiv::showAtWork() {
    // Centred on the parent's top-level window when there is a parent; otherwise the system places
    // it.
    if (QWidget* over = parentWidget()) {
        const QRect area = over->window()->geometry();
        move(area.center() - rect().center());
    }
    show();
    raise();
    repaint();
    // User input is held back, so clicks made during the work are not handled while the strip
    // repaints.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TsrArhiv::showProgress(const QString& fileName, int percent) {
    // Any value below 100 shows the name and the bar (40 sets the bar to 40); 100 marks the file
    // as done and empties the strip.
    if (percent < 100) {
        label_->setText(fileName);
        bar_->setValue(percent);
        bar_->show();
    } else {
        bar_->hide();
        label_->clear();
    }
    panel_->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
