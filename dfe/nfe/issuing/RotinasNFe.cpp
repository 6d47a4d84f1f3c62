/*
 * Implements the shared NF-e helpers: the key check defers to the generic access-key check, prefix
 * removal cuts by position, the protocol is written to the nfe row of an invoice code, and a
 * situation answer is refused unless it concerns the given key. The date and environment helpers
 * give the texts the rows and screens use.
 */
#include "dfe/nfe/issuing/RotinasNFe.h"

#include "core/Documentos.h"
#include "core/SqlHelpers.h"
#include "dfe/core/ProtocoloSituacao.h"
#include "dfe/nfe/TNFeConsulta.h"
#include "dfe/nfe/TProcNFe.h"
#include "dfe/nfe/messages/TConsSitNFe.h"

#include <QVariantList>

bool ValidaChaveNFe(const QString &Chave)
{
    return ValidaChaveAcesso(Chave);
}

QString RetiraPrefixoChave(const QString &Texto)
{
    // The cut is by position, with no test that the text starts with "NFe": "NFe" followed by a
    // 44-digit key gives the key, and a text of three characters or fewer gives an empty one.
    return Texto.size() <= 3 ? QString() : Texto.mid(3);
}

void GravaProtocoloNFe(int Nota, const QString &Ambiente, const QString &VersaoAplicativo, int IdProtocolo,
                       const QString &Motivo, const QString &Protocolo, const QString &CStat,
                       const QString &DigestValue, const QDateTime &Recebimento)
{
    ExecutaSQL(QStringLiteral("update nfe set nfe_infprot_dhrecbto =:0, nfe_infprot_nprot =:1, "
                              "nfe_infprot_msg =:2, nfe_infprot_id =:4, nfe_infprot_tpAmb =:5, "
                              "nfe_infprot_verAplic =:6, nfe_infprot_digVal =:7, nfe_infprot_cStat =:8 "
                              "where nfenfcod =:9"),
               QVariantList{Recebimento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), Protocolo, Motivo,
                            IdProtocolo, Ambiente, VersaoAplicativo, DigestValue, CStat, Nota});
}

bool StatusDenegacao(int CStat)
{
    return CStat == 110 || CStat == 301 || CStat == 302;
}

std::optional<QString> RecusaSituacaoNFe(const TNFeConsulta &Consulta, const QString &Chave)
{
    const kv::NomeDocumentoFiscal nfe{"outra NF-e", "da NF-e"};
    const TProcNFe &p = Consulta.protNFe();
    const TRetCancNFe &c = Consulta.retCancNFe();
    std::optional<QString> recusa;
    // A denial is checked first and only for its key, so a denial answer's protocol fields are
    // never compared against 100 or 150.
    if (StatusDenegacao(Consulta.cStat))
        recusa = kv::RecusaChaveProtocolo(nfe, Chave, Consulta.ChaveResposta);
    else if (!p.nProt.isEmpty() || p.cStat != 0 || !c.nProt.isEmpty()) {
        recusa = kv::RecusaProtocoloSituacao(nfe, Chave, p.chNFe, p.cStat, p.xMotivo, p.nProt, {100, 150});
        // A cancellation that has a protocol number but no key of its own passes without a key
        // check.
        if (!recusa && !c.nProt.isEmpty() && !c.chNFe.isEmpty())
            recusa = kv::RecusaChaveProtocolo(nfe, Chave, c.chNFe);
    }
    if (recusa)
        *recusa += QStringLiteral("; nada foi gravado.");
    return recusa;
}

QString DataHoraProtocolo(const QDateTime &Recebimento)
{
    return Recebimento.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString DataExibidaProtocolo(const QDateTime &Recebimento)
{
    return Recebimento.toString(QStringLiteral("dd/MM/yyyy"));
}

QString CodigoAmbiente(TRURoTipoAmbiente Ambiente)
{
    return Ambiente == taProducao ? QStringLiteral("1") : QStringLiteral("2");
}
