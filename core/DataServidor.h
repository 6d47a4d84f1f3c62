#pragma once
// "Today" of the screens: the server's day in the session's zone (the
// company's), never the workstation's clock, so that a default filter finds
// the documents the day's saves dated.

#include <QDate>

// The server's day as DataHoraServidor reads it; the workstation's day only
// when no database is connected (a screen built before the login).
QDate DataServidor();
