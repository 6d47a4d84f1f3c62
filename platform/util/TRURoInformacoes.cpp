/*
 * Keeps a printer's named answers as a list in arrival order, found by a case-blind linear search,
 * and reads an entry's text either as a whole number or as cents after stripping separators; both
 * readings share one helper that turns an empty text into 0 and anything else unparsable into
 * kv::EConvertError.
 */
#include "platform/util/TRURoInformacoes.h"

#include "platform/util/BaseException.h"

namespace {

// Parses the cleaned text, but the error quotes the text as stored, so "1,2x" is reported as
// '1,2x'.
qint64 inteiro(const QString &texto, const QString &original)
{
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(original));
    return n;
}

} // namespace

// Every ',' and '.' is deleted wherever it stands, so the digits around them simply join: "
// 1.234,56 " becomes "123456", read as 1234.56.
qint64 TRURoInformacoesItem::AsCentavos() const
{
    QString t = AsString.trimmed();
    t.remove(u',');
    t.remove(u'.');
    return inteiro(t, AsString);
}

qint64 TRURoInformacoesItem::AsInteger() const
{
    return inteiro(AsString.trimmed(), AsString);
}

// A known name keeps its position and its first spelling; a new one goes to the end. The returned
// reference lasts only until a later call adds an entry and the vector grows.
TRURoInformacoesItem &TRURoInformacoes::AddField(const QString &nome, const QString &valor)
{
    for (TRURoInformacoesItem &i : m_itens) {
        if (i.Nome.compare(nome, Qt::CaseInsensitive) == 0) {
            i.AsString = valor;
            return i;
        }
    }
    m_itens.push_back({nome, valor});
    return m_itens.back();
}

const TRURoInformacoesItem *TRURoInformacoes::FindFieldByName(const QString &nome) const
{
    for (const TRURoInformacoesItem &i : m_itens)
        if (i.Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

QString TRURoInformacoes::Valor(const QString &nome) const
{
    const TRURoInformacoesItem *i = FindFieldByName(nome);
    return i ? i->AsString : QString();
}
