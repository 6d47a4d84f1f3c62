// Kept apart from the screen: the fiscal-document headers and the window
// headers each declare their own event types.
#include "core/PastasAutomaticas.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "platform/db/Exceptions.h"
#include "purchasing/entry/GravacaoEntrada.h"

namespace kv {

QString GuardaXMLEntrada(const QString &xml)
{
    TRURoNFe componente;
    TNotasFiscais &notas = componente.NotasFiscais();
    if (!notas.LoadFromString(xml) || notas.Count() == 0)
        return QString();
    QString pasta;
    PastaXMLEntradas(pasta, notas[0].NFe().ide.dhEmi.date());
    if (pasta.isEmpty())
        return QString();
    // The name is the key's digits only: the Id comes from a supplier's file.
    QString digitos;
    for (const QChar c : notas[0].NFe().infNFe.Id)
        if (c.isDigit())
            digitos += c;
    if (digitos.size() != 44)
        return QString();
    const QString nome = QStringLiteral("NFe") + digitos + QStringLiteral("-nfe.xml");
    const QString arquivo = pasta + QLatin1Char('/') + nome;
    if (!notas[0].GravarXML(nome, pasta))
        throw Exception(QStringLiteral("O arquivo ") + arquivo + QStringLiteral(" não pôde ser gravado."));
    return arquivo;
}

} // namespace kv
