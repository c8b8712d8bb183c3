#pragma once

#include "widgets/FormDialog.h"

#include <QStringList>

class QLineEdit;
class QPushButton;

namespace velmo {

// The small dialogs of the console type editor. Each reads the stored admin PIN once, when it opens.

class AddConsoleTypeDialog final : public FormDialog {
    Q_OBJECT
public:
    AddConsoleTypeDialog(AppContext& ctx, QWidget* parent);
};

class DeleteConsoleTypeDialog final : public FormDialog {
    Q_OBJECT
public:
    DeleteConsoleTypeDialog(AppContext& ctx, qint64 id, const QString& name, QWidget* parent);
};

// Writes one price column (positions 2..7) or multiplier column (8, 9) of one console type.
class ChangePriceDialog final : public FormDialog {
    Q_OBJECT
public:
    // `baseHeading` (the half-hour heading) names the fields of Calculate Pricing for a multiplier.
    ChangePriceDialog(AppContext& ctx, qint64 typeId, const QString& heading, int position, const QString& baseHeading,
                      QWidget* parent);

    const QString& computedMultiplier() const { return m_computed; }
    // What Calculate Pricing found: the amount hint shows it, and an empty amount stores it.
    void setComputedMultiplier(const QString& multiplier);

private:
    QLineEdit* m_amount;
    QString m_computed;
};

// Works out a multiplier from the plain price and the price "with" the extra.
class CalculatePricingDialog final : public FormDialog {
    Q_OBJECT
public:
    CalculatePricingDialog(AppContext& ctx, const QString& baseHeading, const QString& heading, QWidget* parent);

signals:
    void calculated(const QString& multiplier);
};

// Renames the heading of a package column (positions 2..7).
class ChangePriceLabelDialog final : public FormDialog {
    Q_OBJECT
public:
    ChangePriceLabelDialog(AppContext& ctx, int position, QWidget* parent);

signals:
    void labelChanged();
};

} // namespace velmo
