#pragma once
// Field reading shared by the readers of the NF-e messages: single children
// are found by local name (any prefix), a missing one reads as an empty text
// or 0; the environment is converted only when present.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/TRURoXmlNode.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace kv::mensagemnfe {

const TRURoXmlNode *filho(const TRURoXmlNode *no, const char *nome);
QString texto(const TRURoXmlNode *no, const char *nome);
int inteiro(const TRURoXmlNode *no, const char *nome);
qint64 inteiro64(const TRURoXmlNode *no, const char *nome);
double decimal(const TRURoXmlNode *no, const char *nome);
// Rounded to the four places of money.
double dinheiro(const TRURoXmlNode *no, const char *nome);
QDateTime dataHora(const TRURoXmlNode *no, const char *nome);
QDate data(const TRURoXmlNode *no, const char *nome);
QString atributo(const TRURoXmlNode *no, const char *nome);
// The child "CNPJ", or "CPF" when that one is empty.
QString cnpjCpf(const TRURoXmlNode *no);
// Keeps `atual` when the element is missing or empty.
TRURoTipoAmbiente ambiente(const TRURoXmlNode *no, const char *nome, TRURoTipoAmbiente atual);

// Loads the text and hands its root (null for a text without any element)
// to the reader; false for an empty text, a malformed one or any error of
// the reader, which never leaves the call.
bool lerMensagem(const QString &xml, const std::function<void(const TRURoXmlNode *raiz)> &ler);

// Pieces of the requests that are built as text; every value is escaped,
// so a justification holding "&" or "<" still gives well-formed XML.
// The root start tag in the NF-e namespace with its versao attribute.
QString inicioRaiz(const char *tag, const QString &versao);
// Only the ASCII letters and digits of a document number, upper-cased.
QString letrasEDigitos(const QString &texto);
// An attribute value, escaped.
QString escaparAtributo(const QString &valor);
// <tag>value</tag>
QString elemento(const char *tag, const QString &valor);

} // namespace kv::mensagemnfe
