#pragma once

#include <QtTest>

#include <clocale>

// Every test function runs twice: under the C locale and under a
// decimal-comma one, which the text conversions must ignore. The test set-up
// generates the locale where it is missing. CMake names it as the platform's
// C library does (FORM_DECIMAL_COMMA_LOCALE).

namespace form::testing {

inline void addLocaleRows()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("C locale") << QByteArray("C");
    QTest::newRow("decimal comma locale") << QByteArray(FORM_DECIMAL_COMMA_LOCALE);
}

// For init(): switches to the row's locale.
inline void applyLocaleRow()
{
    QFETCH_GLOBAL(QByteArray, locale);
    if (!std::setlocale(LC_ALL, locale.constData()))
        QFAIL(qPrintable(QStringLiteral("locale %1 is missing: run the test set-up, or "
                                        "localedef -i de_DE -f UTF-8 de_DE.UTF-8")
                             .arg(QString::fromLatin1(locale))));
}

// For cleanup().
inline void restoreCLocale() { std::setlocale(LC_ALL, "C"); }

} // namespace form::testing
