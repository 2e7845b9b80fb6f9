#pragma once
// A user of its own on the test server, for the length of its life: a LOGIN role that is a member
// of one of the program's group roles (tarvo_reader, tarvo_poster, …), so that a test sees what
// the server refuses that user.

#include <QString>

class ServerLogin {
public:
    // `location` is a test schema's URI (ServerSchema). Throws tarvo::DatabaseError when the test
    // server's user may not create users (the caller skips then).
    ServerLogin(const QString& group, const QString& location);
    ~ServerLogin();
    ServerLogin(const ServerLogin&) = delete;
    ServerLogin& operator=(const ServerLogin&) = delete;

    const QString& name() const { return name_; }
    // The same schema, opened as this user.
    const QString& location() const { return location_; }

private:
    QString name_;
    QString location_;
};
