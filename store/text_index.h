#pragma once

#include <QString>
#include <span>

// What SQLite's trigram tokenizer folds differently from the program's LIKE.
namespace store {

// The view a text index reads its texts through, and the column in which it marks the rows
// holding one of the letters below.
inline QString textIndexSource(const QString& index) {
    return index + QStringLiteral("_source");
}
inline const QString kTextIndexMarkColumn = QStringLiteral("unfolded");

// Letters whose case the trigram tokenizer of the linked SQLite does not fold to the letter the
// program's LIKE folds them to (its tables come from an older Unicode): a text index cannot
// find a row through them, so the rows holding one are always looked at.
struct CodePointRange {
    char32_t first;
    char32_t last;
};
std::span<const CodePointRange> unfoldedLetters();

// An SQL expression (of char() calls) that gives the GLOB character class of those letters,
// "[a-bc-d...]", so that the schema's text stays plain ASCII.
QString unfoldedLettersClass();
// The same for a class of few ranges that holds all of them and hardly a letter of the texts
// the workshop keeps: matching it first spares most rows the long class.
QString unfoldedLettersRoughClass();

} // namespace store
