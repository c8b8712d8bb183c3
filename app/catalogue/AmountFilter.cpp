/*
 * Cuts text down to an amount with one anchored pattern.
 */
#include "AmountFilter.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace velmo {

QString filterAmount(const QString& text)
{
    static const QRegularExpression amount(QStringLiteral("^([0-9]+)?\\.?[0-9]{0,2}"));
    return amount.match(text).captured(0);
}

void installAmountFilter(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        const QString kept = filterAmount(text);
        // setText emits textChanged again; that second pass finds nothing to cut, which ends the
        // loop.
        if (kept != text)
            field->setText(kept);
    });
}

} // namespace velmo
