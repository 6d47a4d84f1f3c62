#pragma once
// Fixtures of the message tests: an access key composed here, digit by
// digit, and a small event batch.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/messages/TEventoNFe.h"

#include <QString>

namespace msgteste {

inline const QString kCNPJ = QStringLiteral("11222333000181");
inline const QString kCPF = QStringLiteral("12345678909");

// State, year-month, issuer, model 55 or 65, series, number, emission type 1,
// numeric code, check digit.
inline QString chave(const QString &uf = QStringLiteral("35"), int serie = 1, int modelo = 55,
                     const QString &documento = kCNPJ)
{
    const QString base = uf + QStringLiteral("2503") + documento + QString::number(modelo) +
                         QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')) + QStringLiteral("000001234") +
                         QStringLiteral("1") + QStringLiteral("12345678");
    return base + QString::number(kv::digitoModulo11(base));
}

inline TInfEventoCollectionItem &novoEvento(TEventoNFe &lote, TdfTpEvento tipo, const QString &chNFe = chave(),
                                            int seq = 1)
{
    TInfEventoCollectionItem &e = lote.Evento.New();
    e.InfEvento.tpAmb = taHomologacao;
    e.InfEvento.chNFe = chNFe;
    e.InfEvento.tpEvento = tipo;
    e.InfEvento.nSeqEvento = seq;
    e.InfEvento.dhEvento = QDateTime(QDate(2025, 3, 10), QTime(14, 30, 0));
    e.InfEvento.CNPJ = kCNPJ;
    return e;
}

inline TEventoNFe &preparar(TEventoNFe &lote)
{
    lote.idLote = 1;
    lote.Versao = QStringLiteral("1.00");
    return lote;
}

} // namespace msgteste
