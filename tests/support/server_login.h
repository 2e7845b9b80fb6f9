#pragma once
// A user of its own on the test server, for the length of its life: a LOGIN role that is a member
// of one of the program's group roles (tarvo_reader, tarvo_poster, …), so that a test sees what
// the server refuses that user. Where the server has no such group yet, the user is granted
// reading of one schema by hand, as the reading group would.

#include <QString>

class ServerLogin {
public:
    // `schema` is the test schema the user reads. Throws tarvo::DatabaseError when the test
    // server's user may not create roles (the caller skips then).
    ServerLogin(const QString& group, const QString& schema);
    ~ServerLogin();
    ServerLogin(const ServerLogin&) = delete;
    ServerLogin& operator=(const ServerLogin&) = delete;

    const QString& name() const { return name_; }
    // `location` (a server URI) opened as this user.
    QString location_as(const QString& location) const;

private:
    QString name_;
    QString schema_;
    QString group_;  // empty when reading was granted by hand
};
