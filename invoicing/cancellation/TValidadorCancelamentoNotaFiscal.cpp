/*
 * Decides whether an invoice may be cancelled and throws Exception with a user message on the
 * first rule broken. The checks run in a fixed order: status already 'EX', a refusal for
 * entry-nature operations, the user's right, a transfer whose receiving-branch entry is still
 * open, and return invoices still open. The electronic subclass runs all of these first and then
 * checks the invoice's protocols with the tax authority.
 */
#include "invoicing/cancellation/TValidadorCancelamentoNotaFiscal.h"

#include "core/SqlHelpers.h"
#include "core/TipoOpnf.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "platform/db/Exceptions.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QVariantList>

// The operation type is built once, from the invoice's nfopnfcod.
TValidadorCancelamentoNotaFiscal::TValidadorCancelamentoNotaFiscal(int nota, int empresa)
    : m_nota(nota), m_empresa(empresa),
      m_operacao(TipoOpnf::CriaTipoOpnf(
          RetornaValor(QStringLiteral("select nfopnfcod from nf where nfcod = :0"), nota).toInt()))
{
}

TValidadorCancelamentoNotaFiscal::~TValidadorCancelamentoNotaFiscal() = default;

void TValidadorCancelamentoNotaFiscal::ValidarCancelamento()
{
    // The status comes before the right: a cancelled invoice says so to
    // anyone.
    if (RetornaValor(QStringLiteral("select nfsta from nf where nfcod = :0 "), m_nota).toString().trimmed()
        == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esta nota fical já está cancelada"));
    // An entry or a customer return is undone on its own screen, which knows
    // what it posted; cancelled here its goods would enter a second time.
    const QString natureza = RetornaValor(QStringLiteral("select case when upper(trim(opnfnat)) <> 'E' then '' else "
                                                         "f_recusa_cancelamento_natureza(nfdevolnfcod is not null) end "
                                                         "from nf join opnf on opnfcod = nfopnfcod where nfcod = :0"),
                                          m_nota)
                                 .toString();
    // The database yields empty text for any nature other than 'E'; for 'E' it returns whatever
    // f_recusa_cancelamento_natureza gives, depending on whether nfdevolnfcod is set. Non-empty
    // text is thrown as it is.
    if (!natureza.isEmpty())
        throw Exception(natureza);
    if (!ModeloPrivAcaoUsuario::PermiteCancelarNF())
        throw Exception(QStringLiteral("Você não possui permissão para cancelar notas fiscais."));

    // Indexes used below: 0 nfnum, 1 nfserie, 2 nfparcod, 3 nfempparcod, 4 opnftopnfcod.
    const QVariantList saida =
        RetornaValor(QStringLiteral("select nfnum,nfserie,nfparcod,               nfempparcod,opnftopnfcod       from "
                                    "nf                                    join opnf on opnfcod = nfopnfcod where nfcod "
                                    "= :0"),
                     m_nota)
            .toList();
    // Only operations whose type trims to "TF" need the entry check.
    if (saida.value(4).toString().trimmed() == QLatin1String("TF")) {
        // The receiving branch's entry invoice: the issuing branch is its
        // partner, the receiving branch its company.
        const QVariantList entrada =
            RetornaValor(QStringLiteral("select nfcod,nfsta,nfnum,             nfserie,nfparcod,              "
                                        "nfempparcod             from nf                        join opnf on "
                                        "nfopnfcod=opnfcod where opnfnat='E'              and nfnum       = :0       "
                                        "    and nfserie     = :1           and nfparcod    = :2           and "
                                        "nfempparcod = :3"),
                         QVariantList{saida.value(0), saida.value(1), saida.value(3), saida.value(2)})
                .toList();
        // Refuses only when an entry was found (nfcod above 0) and it is not cancelled; a missing
        // or cancelled entry lets the check pass. The message names the receiving company by the
        // parfan of the entry's nfempparcod.
        if (entrada.value(0).toInt() > 0 && entrada.value(1).toString().trimmed() != QLatin1String("EX")) {
            const QString empresa =
                RetornaValor(QStringLiteral("select parfan from par where parcod = :0"), entrada.value(5)).toString();
            throw Exception(QStringLiteral("Para inutilizar/cancelar uma nota de saida de transferencia, é necessário "
                                           "primeiramente cancelar a nota de entrada por transferência entre "
                                           "filiais.\r\nNúmero  : ")
                            + entrada.value(2).toString() + QStringLiteral("\r\nSérie   : ")
                            + entrada.value(3).toString() + QStringLiteral("\r\nEmpresa : ") + empresa);
        }
    }

    // Looks for an invoice not cancelled whose nfdevolnfcod points at this one; a number above 0
    // means such a return exists and blocks the cancellation.
    const QVariantList devolucao =
        RetornaValor(QStringLiteral("select nfnum,nfserie from nf                             join opnf on "
                                    "nfopnfcod=opnfcod where  nfsta <> 'EX'                   and nfdevolnfcod = :0"),
                     m_nota)
            .toList();
    if (devolucao.value(0).toInt() > 0)
        throw Exception(QStringLiteral("Para inutilizar/cancelar uma nota, é necessário primeiramente cancelar "
                                       "quaisquer notas de devolução.\r\nNúmero  : ")
                        + devolucao.value(0).toString() + QStringLiteral("\r\nSérie   : ")
                        + devolucao.value(1).toString());
}

void TValidadorCancelamentoNotaFiscalEletronica::ValidarCancelamento()
{
    TValidadorCancelamentoNotaFiscal::ValidarCancelamento();
    // Operations that EhNotaFiscalEletronica does not accept for this company need no protocol
    // check.
    if (!EhNotaFiscalEletronica(Operacao(), Empresa()))
        return;
    const QVariantList p =
        RetornaValor(QStringLiteral("select nfe_infprot_nprot,nfe_infCanc_nprot,nfe_infinut_nprot,nfe_infdeneg_nprot "
                                    "from nfe where nfenfcod = :0 "),
                     Nota())
            .toList();
    // A column counts as empty when it is blank after trimming. With no nfe row every index is out
    // of range, QVariantList::value returns a null value, and all four count as empty.
    const auto vazio = [&p](int i) { return p.value(i).toString().trimmed().isEmpty(); };
    // An invalidation or denial protocol is enough on its own. Otherwise both the authorisation
    // and the cancellation protocols must be present: an authorised invoice without a cancellation
    // protocol reaches the second message.
    if (!vazio(2) || !vazio(3))
        return;
    if (vazio(0))
        throw Exception(QStringLiteral("Essa nota não foi enviada para a receita. \r\nPara cancelar essa nota é "
                                       "necessário primeiramente enviar e cancelar na receita."));
    if (vazio(1))
        throw Exception(QStringLiteral("Essa nota não foi cancelada nem inutilizada na receita. \r\nPara cancelar essa "
                                       "nota é necessário primeiramente cancelar ou inutilizar na receita."));
}
