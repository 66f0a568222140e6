/*
 * Shows help pages in one top-level window per owner, reused on each request and deleted when
 * closed; links of the form "topic:<name>" switch the page inside the same window, and
 * addHelpAction binds the standard help key of a window to it.
 */
#include "shell/help_window.h"

#include <QAction>

#include "shell/help_pages.h"

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace shell {

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    text_ = new QTextBrowser(this);
    text_->setObjectName(QStringLiteral("helpText"));
    // Link clicks are handled here instead of by the browser; links that do not start with
    // "topic:" do nothing.
    text_->setOpenLinks(false);
    connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QString link = url.toString();
        // mid(6) drops the six characters of "topic:".
        if (link.startsWith(QLatin1String("topic:")))
            setTopic(link.mid(6));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    resize(640, 560);
}

// A help window that is a direct child of the owner is reused; with no owner, a new window is
// created every time.
HelpWindow* HelpWindow::showTopic(QWidget* owner, const QString& topic, bool activate) {
    auto* window =
        owner ? owner->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window)
        window = new HelpWindow(owner);
    window->setTopic(topic);
    if (!activate)
        window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    window->raise();
    if (activate)
        window->activateWindow();
    return window;
}

void HelpWindow::setTopic(const QString& topic) {
    topic_ = topic;
    text_->setHtml(helpPage(topic));
    // The page's own heading names the topic in words; a topic without a page has none.
    QString title;
    // The first block with a heading level gives the title; the loop stops once it is set.
    for (QTextBlock block = text_->document()->begin(); block.isValid() && title.isEmpty();
         block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            title = block.text().trimmed();
    }
    setWindowTitle(title.isEmpty() ? QStringLiteral("Помощ") : QStringLiteral("Помощ - ") + title);
}

QAction* addHelpAction(QWidget* window, const char* name, const QString& topic) {
    auto* help = new QAction(window);
    help->setObjectName(QLatin1String(name));
    help->setShortcut(QKeySequence::HelpContents);
    // The action is added to the window itself, so the help key works while that window has focus.
    QObject::connect(help, &QAction::triggered, window,
                     [window, topic] { HelpWindow::showTopic(window, topic); });
    window->addAction(help);
    return help;
}

} // namespace shell
