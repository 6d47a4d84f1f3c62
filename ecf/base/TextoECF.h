#pragma once
// Text helpers of the fiscal-printer layer: the message of any exception,
// and the messages with "%d" and "%s" that the settings hold.

#include <QString>
#include <QVariant>

#include <exception>
#include <initializer_list>

// The message the user sees: the program's exceptions' own text, the
// standard text of any other.
QString MensagemDeECF(const std::exception &e);

// A message setting filled in order: "%d" takes a whole number, "%s" a
// text, "%%" is "%". A mask the arguments do not fit (an unknown "%x", too
// few arguments, a number for "%s") is answered unchanged, as the settings
// say; arguments the mask does not use are ignored.
QString FormataECF(const QString &mascara, std::initializer_list<QVariant> argumentos);
