#pragma once

#include "widgets/NamePicker.h"

#include <memory>

namespace velmo {

class LocalDatabase;
class SelectionHolder;
struct OnlineUserData;

// The local customers (table `user`) by name; the pick fills the customer holder.
class LocalCustomerPicker final : public NamePicker {
    Q_OBJECT
public:
    LocalCustomerPicker(LocalDatabase& db, SelectionHolder& customer, QWidget* parent = nullptr);
};

// The online customers (table `online_user`) by name; the pick fills the customer, uid and photo
// holders.
class OnlineCustomerPicker final : public NamePicker {
    Q_OBJECT
public:
    OnlineCustomerPicker(LocalDatabase& db, SelectionHolder& customer, SelectionHolder& uid, SelectionHolder& photo,
        QWidget* parent = nullptr);

private:
    using Rows = std::shared_ptr<QList<OnlineUserData>>;
    OnlineCustomerPicker(LocalDatabase& db, SelectionHolder& customer, SelectionHolder& uid, SelectionHolder& photo,
        const Rows& rows, QWidget* parent);
};

} // namespace velmo
