#pragma once
// Field reading shared by the readers of the CT-e answers. Single children
// are found by local name (any prefix); a missing one reads as the empty
// text, 0 or a null date. Answers are untrusted: they are parsed by the
// core's guarded parser with a limit of 16 MB.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DecimalFixo.h"
#include "dfe/core/TRURoXmlNode.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace cte::leitura {

// An answer holds a few events; anything far larger is no answer.
inline constexpr qint64 TamanhoMaximo = 16LL * 1024 * 1024;

const TRURoXmlNode *filho(const TRURoXmlNode *no, const char *nome);
// The direct children of exactly that name, in document order.
TRURoXmlNodeArray todos(const TRURoXmlNode *no, const char *nome);
QString texto(const TRURoXmlNode *no, const char *nome);
int inteiro(const TRURoXmlNode *no, const char *nome);
double decimal(const TRURoXmlNode *no, const char *nome);
kv::DecimalFixo dinheiro(const TRURoXmlNode *no, const char *nome);
QDateTime dataHora(const TRURoXmlNode *no, const char *nome);
QDate data(const TRURoXmlNode *no, const char *nome);
QString atributo(const TRURoXmlNode *no, const char *nome);
// "1" production, "2" homologation, anything else production.
TRURoTipoAmbiente ambiente(const TRURoXmlNode *no, const char *nome);

// Parses the text and hands its root to `ler`. False, with the reason in
// `erro`, for an empty text, a text the parser refuses (a document type
// declaration, over the limit, not well formed) or anything `ler` raises;
// nothing leaves the call.
bool lerResposta(const QString &xml, QString &erro, const std::function<void(const TRURoXmlNode &raiz)> &ler);

} // namespace cte::leitura
