#pragma once

#include "core/Outcome.h"
#include "db/Query.h"

namespace velmo {

class Clock;
class Credentials;
class LocalDatabase;

// How the customer lists are ordered. `owning` is a text column and sorts as text.
enum class CustomerSort { Name, Owning };

// Local customers (table `user`): add, rename, delete and their balance. All but adding are guarded
// by the admin PIN.
class CustomerOperations {
public:
    enum class Balance { Pay, Borrow };

    // `attendant` is the attendant at the desk, named in the balance history (empty when unknown).
    CustomerOperations(LocalDatabase& db, const Clock& clock, QString attendant = {});

    Outcome add(const QString& name);
    // Once the PIN passes the dialog closes; a taken name is reported after that.
    Outcome rename(const Credentials& credentials, const QString& pinText, qint64 id, const QString& newName);
    Outcome remove(const Credentials& credentials, const QString& pinText, qint64 id);
    // Pay raises the balance by the amount, Borrow lowers it; the new balance is written as the
    // shortest decimal text ("50.0", "-20.0"). Amounts and new balances beyond a trillion either way
    // are refused, so a balance never becomes "Infinity" or loses digits. The change and its line in
    // the customer's balance history are written together or not at all.
    Outcome changeBalance(const Credentials& credentials, const QString& pinText, qint64 id, const QString& amountText,
                          Balance direction);

    // Either list (`user` or `online_user`): names matching the trimmed search text, in the chosen order.
    static Query listQuery(const QString& search, CustomerSort sort, bool descending);

private:
    LocalDatabase& m_db;
    const Clock& m_clock;
    QString m_attendant;
};

} // namespace velmo
