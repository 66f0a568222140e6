#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace store {
class Database;
}

// Document templates: text or rich-text (HTML) files beside the database whose placeholders,
// a name between two percent signs ("%nomer%"), are replaced by the values of one document.
namespace shell {

struct TemplateValue {
    QString name; // without the percent signs
    QString value;
};
using TemplateValues = QList<TemplateValue>;

// "%name%"; a template of another convention marks its names otherwise ("$date$").
QString placeholder(const QString& name, QChar mark = QLatin1Char('%'));

// Replaces every occurrence of each placeholder, in the order of the list. Text that a
// replacement inserted is never searched again, so a value that holds a placeholder (its own
// too) is printed as it is. Anything else between percent signs stays as it was.
QString fillText(const QString& text, const TemplateValues& values, QChar mark = QLatin1Char('%'));
// The same on a rich document: each value takes the character format of the placeholder it
// replaces, so a template author formats a value by formatting its placeholder. Line breaks in
// a value (CR LF) become line breaks inside the placeholder's paragraph.
void fillDocument(QTextDocument& document, const TemplateValues& values,
                  QChar mark = QLatin1Char('%'));

// The folder of the database file, where the workshop keeps its templates; ends in "/".
QString templateFolder(const QString& databaseFile);
// Where the workshop's templates are: beside its file, or, for a database on a server, in a
// folder of this computer's user named after the server and the database.
QString templateFolder(const store::Database& db);

// The default templates that come with the program.
QStringList shippedTemplateNames();
// Every template file the program reads beside the database, under each name it has had (rich
// templates were RTF before they became HTML): what an archive keeps with the database.
QStringList templateFileNames();
// Where a shipped template can be read: the installed copy, else the one built into the program.
QString shippedTemplatePath(const QString& name);
// Puts each shipped template into the folder unless a file of that name is already there;
// returns the names it copied.
QStringList copyShippedTemplates(const QString& folder);

// Windows-1251, the code page of older text templates and of the dot-matrix output. A
// character the code page lacks becomes "?".
QString fromWindows1251(const QByteArray& bytes);
QByteArray toWindows1251(const QString& text);

// Reads a text template: UTF-8, or Windows-1251 as older templates were written.
QString readTextTemplate(const QString& path, bool* ok = nullptr);
// Reads a rich template (UTF-8 HTML).
QString readHtmlTemplate(const QString& path, bool* ok = nullptr);

// The rich template of a document ("serv_order" -> "serv_order.html"). A workshop that still
// has only its own "serv_order.rtf" gets it converted once, with unrtf, into the HTML file that
// prints from then on.
struct RichTemplate {
    enum class Status { Found, Converted, Missing, ConverterMissing, ConversionFailed };
    Status status = Status::Missing;
    QString path;    // the HTML file (also when it is missing)
    QString rtfPath; // the RTF file that was or could not be converted
    QString detail;  // the converter's own words when it failed
};
RichTemplate findRichTemplate(const QString& folder, const QString& baseName,
                              const QString& converter = QStringLiteral("unrtf"));

// What the user reads about a conversion.
QString convertedTemplateText(const RichTemplate& found);
QString conversionFailedText(const RichTemplate& found);

} // namespace shell
