/*
 * Fills document templates and manages their files. fillText and fillDocument replace each
 * placeholder one value at a time, and keep the text a value inserted out of later searches:
 * fillText by splitting the text into segments, fillDocument by tagging the inserted characters
 * with a private format property that is stripped once all values are in. The remaining functions
 * find the template folder, copy the shipped defaults into it without overwriting, read text
 * templates in UTF-8 or Windows-1251, and turn a workshop's old RTF template into HTML once
 * through an external converter.
 */
#include "shell/document_templates.h"

#include "shell/shipped_files.h"
#include "store/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace shell {

namespace {

// Marks the characters a value put into a document while it is being filled.
constexpr int kFilledProperty = QTextFormat::UserProperty + 36;

// A piece of text during fillText; inserted pieces came from a value and are skipped by every
// later placeholder search.
struct Segment {
    QString text;
    bool inserted;
};

// 0x80..0xBF of Windows-1251; 0xC0..0xFF are А..я in order.
constexpr char16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// True when any character in [from, to) carries the inserted-text mark, so fillDocument skips a
// match that lies in or overlaps a value it already inserted.
bool touchesFilledText(QTextDocument& document, int from, int to) {
    QTextCursor probe(&document);
    for (int p = from; p < to; ++p) {
        probe.setPosition(p + 1); // the format of the character before the cursor
        if (probe.charFormat().hasProperty(kFilledProperty))
            return true;
    }
    return false;
}

// Collects the marked ranges first and reformats them afterwards, because changing character
// formats while walking the fragments would split and move the fragments being walked.
void clearFilledMarks(QTextDocument& document) {
    struct Range {
        int from;
        int length;
        QTextCharFormat format;
    };
    QList<Range> marked;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().hasProperty(kFilledProperty))
                marked.append({fragment.position(), fragment.length(), fragment.charFormat()});
        }
    }
    for (Range& range : marked) {
        QTextCursor cursor(&document);
        cursor.setPosition(range.from);
        cursor.setPosition(range.from + range.length, QTextCursor::KeepAnchor);
        // Only the mark is removed; the placeholder's own formatting that the value took over is
        // kept.
        range.format.clearProperty(kFilledProperty);
        cursor.setCharFormat(range.format);
    }
}

} // namespace

QString placeholder(const QString& name, QChar mark) {
    return mark + name + mark;
}

// Example: text "A %x% B" with x = "%x%" gives the segments "A ", the inserted "%x%" and " B"; a
// later value never looks inside the inserted one, so the result is "A %x% B".
QString fillText(const QString& text, const TemplateValues& values, QChar mark) {
    QList<Segment> segments{{text, false}};
    for (const TemplateValue& value : values) {
        const QString key = placeholder(value.name, mark);
        QList<Segment> next;
        for (const Segment& segment : segments) {
            if (segment.inserted) {
                next.append(segment);
                continue;
            }
            qsizetype from = 0;
            qsizetype at = 0;
            while ((at = segment.text.indexOf(key, from)) >= 0) {
                if (at > from)
                    next.append({segment.text.mid(from, at - from), false});
                next.append({value.value, true});
                // Resumes after the placeholder, so the value itself is never searched by this
                // value either.
                from = at + key.size();
            }
            if (from < segment.text.size())
                next.append({segment.text.mid(from), false});
        }
        segments = std::move(next);
    }
    QString result;
    for (const Segment& segment : segments)
        result += segment.text;
    return result;
}

void fillDocument(QTextDocument& document, const TemplateValues& values, QChar mark) {
    for (const TemplateValue& value : values) {
        const QString key = placeholder(value.name, mark);
        QString text = value.value;
        // CR LF is replaced before the lone CR and LF, otherwise it would become two breaks; the
        // line separator breaks the line without starting a new paragraph.
        text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        text.replace(QLatin1Char('\r'), QChar::LineSeparator);
        int from = 0;
        for (;;) {
            QTextCursor found = document.find(key, from, QTextDocument::FindCaseSensitively);
            if (found.isNull())
                break;
            const int start = found.selectionStart();
            // A match that overlaps inserted text is skipped by moving one character past its
            // start, so a match starting later in the same text can still be found.
            if (touchesFilledText(document, start, found.selectionEnd())) {
                from = start + 1;
                continue;
            }
            QTextCursor first(&document);
            // The cursor just after the first character reports that character's format, which the
            // whole value takes.
            first.setPosition(start + 1);
            QTextCharFormat format = first.charFormat();
            format.setProperty(kFilledProperty, true);
            found.insertText(text, format);
            // Continues after the inserted value, so the search for this value never re-enters it.
            from = found.position();
        }
    }
    // Without this the private mark would stay in the document and be saved or printed with it.
    clearFilledMarks(document);
}

QString templateFolder(const QString& databaseFile) {
    QString folder = QFileInfo(databaseFile).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A file database keeps its templates beside the file; a server database gets a per-user folder
// named, for example, "srv_5432_shop" for host "srv", port 5432 and database "shop", created when
// it is missing.
QString templateFolder(const store::Database& db) {
    if (!db.isOnServer())
        return templateFolder(db.filePath());
    const store::ServerLocation& server = *db.server();
    const QString name =
        QStringLiteral("%1_%2_%3").arg(server.host).arg(server.port).arg(server.database);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                     QStringLiteral("/ServerTemplates/") + name + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

QStringList shippedTemplateNames() {
    return {QStringLiteral("serv_order.html"), QStringLiteral("ready_card.html"),
            QStringLiteral("serv_order.txt"),  QStringLiteral("ready_card.txt"),
            QStringLiteral("dog_kons.html"),   QStringLiteral("salecontract.html")};
}

// Four bases times three extensions gives twelve names.
QStringList templateFileNames() {
    QStringList names;
    // The order documents, the repair card and the two contracts of the second-hand business.
    for (const char* base : {"dog_kons", "salecontract", "serv_order", "ready_card"}) {
        for (const char* extension : {".rtf", ".html", ".txt"})
            names << QLatin1String(base) + QLatin1String(extension);
    }
    return names;
}

QString shippedTemplatePath(const QString& name) {
    return QDir(shippedFolder(QStringLiteral("templates"))).filePath(name);
}

QStringList copyShippedTemplates(const QString& folder) {
    QStringList copied;
    const QDir dir(folder);
    for (const QString& name : shippedTemplateNames()) {
        const QString target = dir.filePath(name);
        // An existing file is left alone so the workshop's edited template is never overwritten.
        if (QFileInfo::exists(target))
            continue;
        if (QFile::copy(shippedTemplatePath(name), target)) {
            // The shipped files are read-only; the workshop edits its copy.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther);
            copied << name;
        }
    }
    return copied;
}

// Bytes below 0x80 map to themselves, 0xC0..0xFF to a run starting at U+0410 (0xC5 gives 0x0410 +
// 5 = 0x0415), and 0x80..0xBF go through kUpperHalf at index b - 0x80.
QString fromWindows1251(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            text += QChar(b);
        else if (b >= 0xC0)
            text += QChar(char16_t(0x0410 + (b - 0xC0)));
        else
            text += QChar(kUpperHalf[b - 0x80]);
    }
    return text;
}

QByteArray toWindows1251(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            bytes += char(u);
        } else if (u >= 0x0410 && u <= 0x044F) {
            bytes += char(0xC0 + (u - 0x0410));
        } else {
            // A character found neither in the two ranges nor in the table stays "?"; the 0xFFFD
            // entry is excluded so a replacement character is not written back as that byte.
            char byte = '?';
            for (int i = 0; i < 64; ++i) {
                if (kUpperHalf[i] == u && u != 0xFFFD) {
                    byte = char(0x80 + i);
                    break;
                }
            }
            bytes += byte;
        }
    }
    return bytes;
}

// ok is set before anything else is read, so a caller can tell an unopened file from an empty one.
QString readTextTemplate(const QString& path, bool* ok) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    if (!opened)
        return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Text that is not valid UTF-8 is taken as Windows-1251 instead.
    if (utf8.hasError())
        text = fromWindows1251(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // After this the text holds only LF line ends, whatever the file had.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString readHtmlTemplate(const QString& path, bool* ok) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? QString::fromUtf8(file.readAll()) : QString();
}

// An existing HTML file wins; otherwise an RTF file is converted and the HTML is written next to
// it, so the next call finds the HTML and converts nothing.
RichTemplate findRichTemplate(const QString& folder, const QString& baseName,
                              const QString& converter) {
    RichTemplate found;
    const QDir dir(folder);
    found.path = dir.filePath(baseName + QStringLiteral(".html"));
    found.rtfPath = dir.filePath(baseName + QStringLiteral(".rtf"));
    if (QFileInfo::exists(found.path)) {
        found.status = RichTemplate::Status::Found;
        return found;
    }
    if (!QFileInfo::exists(found.rtfPath)) {
        found.status = RichTemplate::Status::Missing;
        return found;
    }
    QProcess unrtf;
    unrtf.start(converter, {QStringLiteral("--html"), found.rtfPath});
    // A converter that cannot be started within ten seconds counts as not installed.
    if (!unrtf.waitForStarted(10000)) {
        found.status = RichTemplate::Status::ConverterMissing;
        return found;
    }
    unrtf.waitForFinished(60000);
    const QByteArray html = unrtf.readAllStandardOutput();
    // Output without "<body" counts as a failed conversion even when the converter reports
    // success.
    if (unrtf.exitStatus() != QProcess::NormalExit || unrtf.exitCode() != 0 ||
        !html.contains("<body")) {
        found.status = RichTemplate::Status::ConversionFailed;
        found.detail = QString::fromLocal8Bit(unrtf.readAllStandardError()).trimmed();
        return found;
    }
    QFile out(found.path);
    if (!out.open(QIODevice::WriteOnly) || out.write(html) != html.size()) {
        found.status = RichTemplate::Status::ConversionFailed;
        found.detail = out.errorString();
        // A partly written HTML file is deleted so the next call does not take it for a finished
        // template.
        out.remove();
        return found;
    }
    found.status = RichTemplate::Status::Converted;
    return found;
}

QString convertedTemplateText(const RichTemplate& found) {
    return QStringLiteral("Шаблонът %1 беше преобразуван във %2.\nОтсега нататък се печата и "
                          "редактира %2.")
        .arg(QFileInfo(found.rtfPath).fileName(), QFileInfo(found.path).fileName());
}

// A missing converter gets its own message with both full paths; other failures name the RTF file
// and append the converter's error text when there is any.
QString conversionFailedText(const RichTemplate& found) {
    if (found.status == RichTemplate::Status::ConverterMissing)
        return QStringLiteral("Шаблонът %1 не може да бъде преобразуван, защото програмата "
                              "unrtf не е инсталирана.\nИнсталирайте пакета unrtf или "
                              "създайте шаблона %2.")
            .arg(QDir::toNativeSeparators(found.rtfPath), QDir::toNativeSeparators(found.path));
    QString text =
        QStringLiteral("Шаблонът %1 не може да бъде преобразуван в %2.")
            .arg(QDir::toNativeSeparators(found.rtfPath), QFileInfo(found.path).fileName());
    if (!found.detail.isEmpty())
        text += QLatin1Char('\n') + found.detail;
    return text;
}

} // namespace shell
