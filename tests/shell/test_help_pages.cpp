/*
 * Scans the program's own .h and .cpp files for every showTopic and addHelpAction call and pulls
 * out the topic argument. The argument is either a literal or a k-prefixed constant, which is
 * resolved by finding its one definition anywhere in the sources. The gathered topics are checked
 * against shell::hasHelpTopic. They also serve as the set of topics a window asks for when
 * checking that every page is reachable through the links between pages. A last test writes sample
 * files into a temporary folder and checks how readHelpPages maps the topic meta tags in those
 * files to page text.
 */
#include "shell/help_pages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The help covers what the windows ask for: every topic that a window opens has a page, the
// pages' links lead to pages, and no page is out of reach.
namespace {

// Folders under WORKSHOP_SOURCE_DIR that are searched for help calls; a call in a folder not
// listed here is never seen.
const QStringList kSourceDirs = {"app",       "ui",    "shell",      "orders",
                                 "warehouse", "sales", "secondhand", "finance",
                                 "invoicing", "staff", "vehicles"};

struct Source {
    QString file;
    QString text;
};

// QDirIterator gets no Subdirectories flag, so only files directly inside each listed folder are
// read. Paths are stored relative to the root, for example "shell/help_window.cpp", which is the
// form the skip in helpCalls compares against.
QList<Source> programSources() {
    const QDir root(QStringLiteral(WORKSHOP_SOURCE_DIR));
    QList<Source> sources;
    for (const QString& dir : kSourceDirs) {
        QDirIterator it(root.filePath(dir), {"*.h", "*.cpp"}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(file.fileName()));
            sources.append(
                {root.relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll())});
        }
    }
    return sources;
}

// The arguments of the call whose "(" is at `open`, split at the commas of its own level.
QStringList callArguments(const QString& text, qsizetype open) {
    QStringList arguments;
    QString current;
    int depth = 0;
    bool inString = false;
    // The "(" at open raises depth to 1 and is skipped. Nested ( and { are kept as text, and
    // commas split only at depth 1. For f(a, g(b, c), "x,y") this yields a, g(b, c) and "x,y".
    // String contents, escapes included, are copied whole, so commas and brackets inside them do
    // not count. Text that runs out before the call closes gives an empty list.
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                current += text.at(++i);
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = true;
        if (c == QLatin1Char('(') || c == QLatin1Char('{')) {
            if (depth++ == 0)
                continue;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}')) {
            if (--depth == 0) {
                arguments << current.simplified();
                return arguments;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            arguments << current.simplified();
            current.clear();
            continue;
        }
        current += c;
    }
    return {};
}

// The topic named by an argument: a string, or a constant defined as one somewhere in the
// sources. Empty when it cannot be read without running the program.
QString topicOf(const QString& argument, const QList<Source>& sources) {
    // Accepts a bare literal "x" or QStringLiteral("x") and returns x.
    static const QRegularExpression literal(
        QStringLiteral("^(?:QStringLiteral\\()?\"([^\"]+)\"\\)?$"));
    if (const auto m = literal.match(argument); m.hasMatch())
        return m.captured(1);
    // Any namespace qualifiers are dropped, so shell::kHelpLogin is looked up as kHelpLogin in
    // every source.
    static const QRegularExpression identifier(QStringLiteral("^(?:\\w+::)*(k\\w+)$"));
    const auto id = identifier.match(argument);
    if (!id.hasMatch())
        return {};
    const QRegularExpression definition(
        QStringLiteral("\\b%1\\s*=\\s*QStringLiteral\\(\"([^\"]+)\"\\)").arg(id.captured(1)));
    QSet<QString> values;
    for (const Source& source : sources) {
        for (auto it = definition.globalMatch(source.text); it.hasNext();)
            values.insert(it.next().captured(1));
    }
    // Values are collected in a set, so the same value defined twice still counts once. No
    // definition, or two different ones, gives an empty topic, which the test reports as
    // unreadable.
    return values.size() == 1 ? *values.begin() : QString();
}

struct HelpCall {
    // The line is counted from the newlines before the match, starting at 1.
    QString where; // file:line
    QString topic; // empty when it could not be read
    QString argument;
};

// Every call that opens a help topic or gives a window its help key.
QList<HelpCall> helpCalls() {
    const QList<Source> sources = programSources();
    static const QRegularExpression call(QStringLiteral("\\b(showTopic|addHelpAction)\\s*\\("));
    QList<HelpCall> calls;
    for (const Source& source : sources) {
        // The help window itself only passes on the topic it was given.
        if (source.file.startsWith(QLatin1String("shell/help_window.")))
            continue;
        for (auto it = call.globalMatch(source.text); it.hasNext();) {
            const auto m = it.next();
            // The pattern ends with "(", so capturedEnd() - 1 is the position of that bracket, as
            // callArguments expects.
            const QStringList arguments = callArguments(source.text, m.capturedEnd() - 1);
            // The topic is the second argument of showTopic and the third of addHelpAction.
            // value() gives an empty string when a call has fewer arguments, so such a call ends
            // up reported as unreadable.
            const qsizetype index = m.captured(1) == QLatin1String("showTopic") ? 1 : 2;
            const QString where =
                QStringLiteral("%1:%2")
                    .arg(source.file)
                    .arg(source.text.left(m.capturedStart()).count(QLatin1Char('\n')) + 1);
            const QString argument = arguments.value(index);
            calls.append({where, topicOf(argument, sources), argument});
        }
    }
    return calls;
}

// Collects the topic of every href="topic:..." link on a page, in order and with repeats.
QStringList linksOf(const QString& page) {
    static const QRegularExpression link(QStringLiteral("href=\"topic:([^\"]+)\""));
    QStringList topics;
    for (auto it = link.globalMatch(page); it.hasNext();)
        topics << it.next().captured(1);
    return topics;
}

} // namespace

class TestHelpPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTopicAWindowAsksForHasAPage() {
        const QList<HelpCall> calls = helpCalls();
        // Far fewer calls would mean the search no longer finds them.
        QVERIFY2(calls.size() >= 25, qPrintable(QString::number(calls.size())));
        QStringList faults;
        QSet<QString> topics;
        for (const HelpCall& call : calls) {
            if (call.topic.isEmpty())
                faults << call.where + ": the topic cannot be read from \"" + call.argument + "\"";
            else if (!shell::hasHelpTopic(call.topic))
                faults << call.where + ": no page for " + call.topic;
            topics.insert(call.topic);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // Windows of every part of the program ask for help.
        for (const QString& topic :
             {shell::kHelpProgram, shell::kHelpLogin, QStringLiteral("Каса"),
              QStringLiteral("Номенклатура"), QStringLiteral("Гаранционни_уреждания"),
              QStringLiteral("Шаблони_на_документи")})
            QVERIFY2(topics.contains(topic), qPrintable(topic));
    }

    void pagesLinkToPagesAndNoneIsOutOfReach() {
        QSet<QString> asked;
        for (const HelpCall& call : helpCalls())
            asked.insert(call.topic);
        QSet<QString> linked;
        const QStringList topics = shell::helpTopics();
        QVERIFY(!topics.isEmpty());
        for (const QString& topic : topics) {
            const QString page = shell::helpPage(topic);
            // Every page must carry an h2 heading.
            QVERIFY2(page.contains("<h2>"), qPrintable(topic + ": no heading"));
            const QStringList links = linksOf(page);
            bool linksElsewhere = false;
            for (const QString& target : links) {
                QVERIFY2(shell::hasHelpTopic(target),
                         qPrintable(topic + " links to " + target + ", which has no page"));
                // One file can serve several topic names, so a link counts as leading elsewhere
                // only when its target's page text differs; a link to another name of the same
                // page does not count.
                if (shell::helpPage(target) != page) {
                    linksElsewhere = true;
                    linked.insert(target);
                }
            }
            QVERIFY2(linksElsewhere, qPrintable(topic + " links to no other page"));
        }
        // Each topic must be asked for by some window or linked from a different page; a page that
        // only links to itself stays unreachable.
        for (const QString& topic : topics)
            QVERIFY2(asked.contains(topic) || linked.contains(topic),
                     qPrintable(topic + ": no window asks for it and no page links to it"));
    }

    void pagesAreReadFromTheirFilesByTheTopicsTheyName() {
        QTemporaryDir dir;
        auto write = [&](const QString& name, const QByteArray& text) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        // The first file names two topics, one with a self-closing tag, so both keys must map to
        // the same page text. Extra spaces inside the second file's tag must still be read. The
        // file without a topic tag adds nothing, and the .txt file is ignored even though it has a
        // topic tag.
        write("one.html", "<html><head><meta name=\"topic\" content=\"Първа\">\n"
                          "<meta name=\"topic\" content=\"Second_Name\" />"
                          "</head><body><h2>Една</h2></body></html>");
        write("two.html", "<html><head><meta name=\"topic\"  content=\"Втора\"></head>"
                          "<body><h2>Две</h2></body></html>");
        write("none.html", "<html><body><h2>Без тема</h2></body></html>");
        write("notes.txt", "<meta name=\"topic\" content=\"Бележки\">");
        const QHash<QString, QString> pages = shell::readHelpPages(dir.path());
        QCOMPARE(QSet<QString>(pages.keyBegin(), pages.keyEnd()),
                 (QSet<QString>{"Първа", "Second_Name", "Втора"}));
        QVERIFY(pages.value("Първа").contains("<h2>Една</h2>"));
        QCOMPARE(pages.value("Second_Name"), pages.value("Първа"));
        QVERIFY(pages.value("Втора").contains("<h2>Две</h2>"));
        // A folder that does not exist gives an empty map rather than a failure.
        QVERIFY(shell::readHelpPages(dir.filePath("missing")).isEmpty());
    }
};

QTEST_MAIN(TestHelpPages)
#include "test_help_pages.moc"
