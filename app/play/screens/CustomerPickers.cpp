/*
 * Fills two name lists from the local database, sorted by name, and passes a read error on in
 * place of the names. The online list also keeps the rows behind its names, so that a pick can be
 * turned into a uid and photo by its position.
 */
#include "CustomerPickers.h"

#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "widgets/SelectionHolder.h"

#include <QComboBox>

#include <memory>

namespace velmo {

LocalCustomerPicker::LocalCustomerPicker(LocalDatabase& db, SelectionHolder& customer, QWidget* parent)
    : NamePicker(
        [&db]() -> Result<QStringList> {
            const auto rows = db.get<UserData>(Query().orderedBy(QStringLiteral("name")));
            if (!rows)
                return Result<QStringList>::failure(rows.error());
            QStringList names;
            for (const UserData& u : *rows)
                names << u.name;
            return names;
        },
        QStringLiteral("Local User"), QStringLiteral("No User"), customer, parent)
{
    setObjectName(QStringLiteral("localUserPicker"));
}

namespace {

// The loader keeps the rows it read for the pick handler, which needs the uid and photo.
NamePicker::Loader onlineLoader(LocalDatabase& db, const std::shared_ptr<QList<OnlineUserData>>& rows)
{
    // The database is captured by reference and must outlive the loader, while the row list is
    // shared and owned jointly.
    return [&db, rows]() -> Result<QStringList> {
        const auto read = db.get<OnlineUserData>(Query().orderedBy(QStringLiteral("name")));
        // A failed read returns before the shared rows are replaced, so the pick handler still has
        // the last list read.
        if (!read)
            return Result<QStringList>::failure(read.error());
        *rows = *read;
        QStringList names;
        for (const OnlineUserData& u : *read)
            names << u.name;
        return names;
    };
}

} // namespace

// Creates the row list before the base is built, because the loader given to the base and the pick
// handler must share one list.
OnlineCustomerPicker::OnlineCustomerPicker(
    LocalDatabase& db, SelectionHolder& customer, SelectionHolder& uid, SelectionHolder& photo, QWidget* parent)
    : OnlineCustomerPicker(db, customer, uid, photo, std::make_shared<QList<OnlineUserData>>(), parent)
{
}

OnlineCustomerPicker::OnlineCustomerPicker(LocalDatabase& db, SelectionHolder& customer, SelectionHolder& uid,
    SelectionHolder& photo, const Rows& rows, QWidget* parent)
    : NamePicker(onlineLoader(db, rows), QStringLiteral("Online User"), QStringLiteral("No User"), customer, parent)
{
    setObjectName(QStringLiteral("onlineUserPicker"));
    connect(comboBox(), &QComboBox::currentIndexChanged, this, [rows, &uid, &photo](int index) {
        // Index -1, an empty combo box selection, would be out of range for at().
        if (index < 0 || index >= rows->size())
            return;
        uid.set(rows->at(index).uid);
        photo.set(rows->at(index).photoUrl);
    });
}

} // namespace velmo
