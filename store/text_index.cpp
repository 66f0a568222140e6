#include "store/text_index.h"

#include <QStringList>

namespace store {

namespace {

// Found by indexing every letter of planes 0 and 1 with SQLite 3.40's trigram tokenizer and
// comparing with QChar::toCaseFolded (Qt 6.4); store_test_text_index checks the list against the
// libraries the program runs with.
constexpr CodePointRange kUnfolded[] = {
    {0x037F, 0x037F},   {0x0528, 0x0528},   {0x052A, 0x052A},   {0x052C, 0x052C},
    {0x052E, 0x052E},   {0x13F8, 0x13FD},   {0x1C80, 0x1C88},   {0x1C90, 0x1CBA},
    {0x1CBD, 0x1CBF},   {0x2C2F, 0x2C2F},   {0xA698, 0xA698},   {0xA69A, 0xA69A},
    {0xA796, 0xA796},   {0xA798, 0xA798},   {0xA79A, 0xA79A},   {0xA79C, 0xA79C},
    {0xA79E, 0xA79E},   {0xA7AB, 0xA7AE},   {0xA7B0, 0xA7B4},   {0xA7B6, 0xA7B6},
    {0xA7B8, 0xA7B8},   {0xA7BA, 0xA7BA},   {0xA7BC, 0xA7BC},   {0xA7BE, 0xA7BE},
    {0xA7C0, 0xA7C0},   {0xA7C2, 0xA7C2},   {0xA7C4, 0xA7C7},   {0xA7C9, 0xA7C9},
    {0xA7D0, 0xA7D0},   {0xA7D6, 0xA7D6},   {0xA7D8, 0xA7D8},   {0xA7F5, 0xA7F5},
    {0xAB70, 0xABBF},   {0x104B0, 0x104D3}, {0x10570, 0x1057A}, {0x1057C, 0x1058A},
    {0x1058C, 0x10592}, {0x10594, 0x10595}, {0x10C80, 0x10CB2}, {0x118A0, 0x118BF},
    {0x16E40, 0x16E5F}, {0x1E900, 0x1E921},
};

} // namespace

std::span<const CodePointRange> unfoldedLetters() {
    return kUnfolded;
}

QString unfoldedLettersClass() {
    // Written as code points, so that the schema's text stays plain ASCII.
    QStringList codes{QString::number('[')};
    for (const CodePointRange& r : kUnfolded) {
        codes << QString::number(r.first);
        if (r.last != r.first)
            codes << QString::number('-') << QString::number(r.last);
    }
    codes << QString::number(']');
    // A function takes at most 127 arguments.
    QStringList calls;
    for (qsizetype i = 0; i < codes.size(); i += 100)
        calls << QStringLiteral("char(%1)").arg(codes.mid(i, 100).join(QStringLiteral(", ")));
    return calls.join(QStringLiteral(" || "));
}

QString unfoldedLettersRoughClass() {
    // Everything from U+0500 on (Bulgarian Cyrillic ends before), and the few letters below.
    constexpr char32_t kFrom = 0x0500;
    QStringList codes{QString::number('[')};
    for (const CodePointRange& r : kUnfolded) {
        if (r.last >= kFrom)
            continue;
        codes << QString::number(r.first);
        if (r.last != r.first)
            codes << QString::number('-') << QString::number(r.last);
    }
    codes << QString::number(kFrom) << QString::number('-') << QString::number(0x10FFFF)
          << QString::number(']');
    return QStringLiteral("char(%1)").arg(codes.join(QStringLiteral(", ")));
}

} // namespace store
