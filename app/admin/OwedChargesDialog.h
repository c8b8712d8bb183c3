#pragma once

#include "play/OwedPortions.h"

#include <QDialog>

namespace velmo {

class AppContext;
class ListFrame;

// The portions of play that could not be charged when they fell due, oldest first, live. Each row's
// "Charge" button charges it by its console type's prices once they can be read.
class OwedChargesDialog final : public QDialog {
    Q_OBJECT
public:
    OwedChargesDialog(AppContext& ctx, QWidget* parent);

    ListFrame* list() const { return m_list; }

private:
    void reload();
    void charge(qint64 owedId);

    AppContext& m_ctx;
    OwedPortions m_owed;
    ListFrame* m_list;
};

} // namespace velmo
