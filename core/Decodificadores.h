#pragma once
// Choices and code-to-text decoders: the small tables screens use to turn a
// stored code into what they show and back.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>

// The value the condition chooses.
QString SeTexto(bool condicao, const QString &seVerdadeiro, const QString &seFalso);
int SeInteiro(bool condicao, int seVerdadeiro, int seFalso);
bool SeLogico(bool condicao, bool seVerdadeiro, bool seFalso);
kv::Decimal SeReal(bool condicao, const kv::Decimal &seVerdadeiro, const kv::Decimal &seFalso);

// The text paired with the key equal to the value; empty text when none.
// With repeated keys the last match wins.
QVariant Decodificar(const QVariant &valor, const QStringList &textos, const QVariantList &chaves);
// The value paired with the key equal to the text, ignoring case. When no key
// matches, or the matched value is -1, encontrado is false and the FIRST
// value comes back: callers put their default pair first.
QVariant DecodificarTexto(const QString &texto, const QStringList &chaves,
                          const QVariantList &valores, bool &encontrado);
// The integer paired with the key equal to the value; -1 when none.
int DecodificarParaInteiro(const QVariant &valor, const QList<int> &inteiros,
                           const QVariantList &chaves);
// As DecodificarTexto with integer keys.
QVariant DecodificarInteiro(int valor, const QList<int> &chaves, const QVariantList &valores,
                            bool &encontrado);

QString BoolParaSN(bool valor);
// The two-valued kinds of the import documents, stored as codes: the
// freight kind ("C" CIF, "F" FOB), the issue kind of an invoice ("P" own
// issue, "T" by a third party) and the kind of a payable ("CPF", "CPO").
// An ordinal outside the kind gives the empty text.
enum TTipoFrete : quint8 { tfCIF, tfFOB };
enum TTipoEmissao : quint8 { teProprio, teTerceiros };
enum TTipoContaAPagar : quint8 { tcpCPF, tcpCPO };

QString TipoFreteParaTexto(quint8 tipo);
QString TipoEmissaoParaTexto(quint8 tipo);
// 1 for "T" in either case; 0 (own issue) for "P" and for any other text,
// the empty one included.
int TextoParaTipoEmissao(const QString &texto);
QString TipoContaAPagarParaTexto(quint8 tipo);
