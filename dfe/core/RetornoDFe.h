#pragma once
// Reading of the service replies that every document kind shares: the reply
// is loaded as a document and its fields read by name from a node; any
// failure makes the read return false instead of raising.

#include "dfe/core/TRURoXmlDocument.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace kv::retorno {

// Loads the text and hands its root to the reader; false for an empty text,
// a text that is no XML, a missing root or any exception of the reader.
bool lerComRaiz(const QString &xml, const std::function<void(const TRURoXmlNode &raiz)> &ler);

// The child of that name (nothing for a missing node).
const TRURoXmlNode *filho(const TRURoXmlNode *no, const char *nome);
// The trimmed text of the child; empty when it is missing.
QString texto(const TRURoXmlNode *no, const char *nome);
// 0 when missing or not a number.
int inteiro(const TRURoXmlNode *no, const char *nome);
double decimal(const TRURoXmlNode *no, const char *nome);
// A null date-time when missing; raises for a text that is no date.
QDateTime dataHora(const TRURoXmlNode *no, const char *nome);
QString atributo(const TRURoXmlNode *no, const char *nome);
// The child "CNPJ", or "CPF" when that is blank.
QString cnpjCpf(const TRURoXmlNode *no);

} // namespace kv::retorno
